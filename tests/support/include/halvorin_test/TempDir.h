#pragma once

#include <filesystem>
#include <string>

namespace halvorin_test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes (unless HALVORIN_KEEP_TEST_DIRS is set).
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "halvorin-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes bytes to a file, creating its folders; ASSERTs nothing, returns success.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace halvorin_test
