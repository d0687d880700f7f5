// A small disk for an install to fill.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace halvorin_fakes {

// A tmpfs of `bytes` mounted on `folder` (made when missing), a small disk
// that fills up; mounting needs root, as the tests have, CI included.
// Unmounted, with what it holds, when the object goes. Not copyable.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, int64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted.
    const std::string& error() const { return error_; }
    // Fills the disk with a file of its own; false when it cannot be made.
    [[nodiscard]] bool fill();
    // Space is freed: the disk takes `bytes` in all, its files kept.
    [[nodiscard]] bool grow(int64_t bytes);

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace halvorin_fakes
