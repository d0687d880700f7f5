/*
 * Wraps an OpenSSL EVP digest behind a private Impl, so the header needs no OpenSSL types. The
 * constructor picks the algorithm and initializes one context. update() feeds bytes into that
 * context, and finalHex() ends the digest and formats it; reset() re-initializes the same context
 * for the next message.
 */
#include "downloader/detail/Digest.h"

#include <openssl/evp.h>

#include <cstdio>

namespace DOWNLOADER {

struct Digest::Impl {
    const EVP_MD* md = nullptr;
    EVP_MD_CTX* context = nullptr;
};

namespace {

const EVP_MD* mdOf(Digest::Algorithm algorithm) {
    switch (algorithm) {
        case Digest::Algorithm::MD5:
            return EVP_md5();
        case Digest::Algorithm::SHA1:
            return EVP_sha1();
        case Digest::Algorithm::SHA256:
            return EVP_sha256();
    }
    // Reached only for a value outside the enum; a null md makes reset() return false, which
    // leaves the object invalid.
    return nullptr;
}

}  // namespace

Digest::Digest(Algorithm algorithm) : impl_(new Impl) {
    impl_->md = mdOf(algorithm);
    impl_->context = EVP_MD_CTX_new();
    valid_ = reset();
}

Digest::~Digest() {
    EVP_MD_CTX_free(impl_->context);
    delete impl_;
}

bool Digest::reset() {
    return impl_->md != nullptr && impl_->context != nullptr &&
           EVP_DigestInit_ex(impl_->context, impl_->md, nullptr) == 1;
}

bool Digest::update(const void* data, size_t n) {
    return valid_ && EVP_DigestUpdate(impl_->context, data, n) == 1;
}

bool Digest::finalHex(std::string& text) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!valid_ || EVP_DigestFinal_ex(impl_->context, bytes, &length) != 1) {
        return false;
    }
    text.clear();
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        // The 3-byte buffer holds two hex digits and the terminator, so byte 0x0a appends "0a".
        std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
        text += hex;
    }
    return true;
}

}  // namespace DOWNLOADER
