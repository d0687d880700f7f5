/*
 * Implements EncipherData and DecipherData with OpenSSL's EVP interface in AES-256-GCM. Both build
 * a context through MakeContext from the key in DataFileKey_p.h and the nonce at the head of the
 * enciphered bytes. EncipherData writes a random nonce there first, then the ciphertext and the
 * tag, and DecipherData reads them back from the same offsets. Each call frees its own context
 * through CipherContext when it returns, so calls share no state.
 */
#include "pulib/DataCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <memory>

#include "DataFileKey_p.h"

namespace PULIB {

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
static_assert(kNonceSize + kTagSize == kDataCipherOverhead, "the layout is nonce, text, tag");
static_assert(sizeof(kDataFileKey) == 32, "AES-256 takes a 32-byte key");

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// A context set up for AES-256-GCM with the data-file key and `nonce`.
CipherContext MakeContext(bool encipher, const uint8_t* nonce) {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        return nullptr;
    }
    const int enc = encipher ? 1 : 0;
    // The cipher is chosen first, and the nonce length is set before the key and nonce are given,
    // because OpenSSL reads the nonce at the length in force at that point.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, kDataFileKey, nonce, enc) != 1) {
        return nullptr;
    }
    return context;
}

}  // namespace

bool EncipherData(const void* data, uint32_t size, void* out, uint32_t* outSize) {
    if ((!data && size > 0) || !out || !outSize) {
        return false;
    }
    const uint64_t needed = static_cast<uint64_t>(size) + kDataCipherOverhead;
    // The length goes through OpenSSL's int.
    if (*outSize < needed || size > static_cast<uint32_t>(INT32_MAX - kDataCipherOverhead)) {
        return false;
    }
    auto* nonce = static_cast<uint8_t*>(out);
    uint8_t* text = nonce + kNonceSize;
    // The nonce goes straight into the output's first 12 bytes, where DecipherData reads it back.
    if (RAND_bytes(nonce, kNonceSize) != 1) {
        return false;
    }
    const CipherContext context = MakeContext(true, nonce);
    if (!context) {
        return false;
    }
    int written = 0;
    int finalWritten = 0;
    if (size > 0 &&
        EVP_CipherUpdate(context.get(), text, &written, static_cast<const uint8_t*>(data),
                         static_cast<int>(size)) != 1) {
        return false;
    }
    // GCM adds no padding, so the bytes written in total must equal size. The tag then goes right
    // after the ciphertext, at offset 12 + size, and outSize is set only when all of this
    // succeeds.
    if (EVP_CipherFinal_ex(context.get(), text + written, &finalWritten) != 1 ||
        static_cast<uint64_t>(written) + finalWritten != size ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, text + size) != 1) {
        return false;
    }
    *outSize = static_cast<uint32_t>(needed);
    return true;
}

bool DecipherData(const void* data, uint32_t size, void* out, uint32_t* outSize) {
    if (!data || !out || !outSize || size < kDataCipherOverhead ||
        size > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    // The check above keeps this from wrapping: 32 input bytes give 4 bytes of plaintext.
    const uint32_t textSize = size - kDataCipherOverhead;
    if (*outSize < textSize) {
        return false;
    }
    const auto* nonce = static_cast<const uint8_t*>(data);
    const uint8_t* text = nonce + kNonceSize;
    // OpenSSL takes the expected tag through a non-const pointer, but only reads it.
    auto* tag = const_cast<uint8_t*>(text + textSize);
    const CipherContext context = MakeContext(false, nonce);
    if (!context) {
        return false;
    }
    auto* plain = static_cast<uint8_t*>(out);
    int written = 0;
    int finalWritten = 0;
    if (textSize > 0 &&
        EVP_CipherUpdate(context.get(), plain, &written, text, static_cast<int>(textSize)) != 1) {
        return false;
    }
    // The expected tag must be set before Final, which checks it and fails on any mismatch.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1 ||
        EVP_CipherFinal_ex(context.get(), plain + written, &finalWritten) != 1) {
        return false;  // wrong key or changed bytes
    }
    *outSize = textSize;
    return true;
}

}  // namespace PULIB
