#pragma once

#include <cstddef>
#include <string>

namespace DOWNLOADER {

// A message digest of the crypto library (MD5, SHA-1, SHA-256) fed in pieces.
// One thread at a time. Not copyable.
class Digest {
public:
    enum class Algorithm { MD5, SHA1, SHA256 };

    explicit Digest(Algorithm algorithm);
    virtual ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    // False when the crypto library could not set up the algorithm.
    bool isValid() const { return valid_; }
    [[nodiscard]] bool update(const void* data, size_t n);
    // The digest as lower-case hex digits, two per byte in order; false on
    // failure. The object then needs reset() before more input.
    [[nodiscard]] bool finalHex(std::string& text);
    [[nodiscard]] bool reset();

private:
    struct Impl;
    Impl* impl_;
    bool valid_ = false;
};

// SHA-1 (FIPS 180-4).
class CSHA1 : public Digest {
public:
    CSHA1() : Digest(Algorithm::SHA1) {}
};

}  // namespace DOWNLOADER
