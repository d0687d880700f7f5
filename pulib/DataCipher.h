// The payload cipher of PULIB's data-file container: AES-256-GCM under the
// build's data-file key, with a fresh random nonce per call. The enciphered
// form is nonce (12 bytes), ciphertext (as long as the plaintext) and tag
// (16 bytes), so it is always kDataCipherOverhead bytes longer than the
// plaintext. Any change to it makes DecipherData fail. Holds no state; safe
// from any thread.
#pragma once

#include <cstdint>

namespace PULIB {

// Bytes that the enciphered form adds to the plaintext.
inline constexpr uint32_t kDataCipherOverhead = 12 + 16;

// Enciphers `size` bytes of `data` (size may be 0) into `out`. `outSize` is in:
// the room at `out`; out: the enciphered length. False, with `outSize`
// unchanged, when an argument is null, the room is smaller than size +
// kDataCipherOverhead, or the crypto library fails.
[[nodiscard]] bool EncipherData(const void* data, uint32_t size, void* out, uint32_t* outSize);

// Deciphers and authenticates `size` bytes of `data` into `out`. `outSize` is
// in: the room at `out`; out: the plaintext length. False, with `outSize`
// unchanged, when an argument is null, the input is shorter than the overhead,
// the room is too small, or the input was not made by EncipherData with this
// key (any changed byte). `out` may then hold unauthenticated bytes: ignore it.
[[nodiscard]] bool DecipherData(const void* data, uint32_t size, void* out, uint32_t* outSize);

}  // namespace PULIB
