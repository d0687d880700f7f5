// PULIB's data-file container, the base of the installer's data managers.
#pragma once

#include <cstdint>
#include <string>

#include "pulib/ByteBuffer.h"

namespace PULIB {

// Reads and writes the backing file of a data manager whole, either as plain
// text or as an enciphered container image:
//
//   offset 0   4 bytes  magic "OXWA"
//   offset 4   4 bytes  Checksum of the plaintext (little-endian)
//   offset 8   4 bytes  n, the length of the enciphered payload (little-endian)
//   offset 12  n bytes  the payload (EncipherData)
//   then       zero bytes up to plaintext length + 268 (ignored when read)
//
// Every operation reports failure by returning false and never throws on bad
// data; an output argument is changed only on success. A file is replaced
// atomically: the bytes go to "<path>.tmp" in the same folder, created new
// (whatever was at that name before is removed, a link included, never
// written through), are flushed, and the temporary file is renamed over the
// old one, so a failed write leaves the old file as it was. Plaintexts and images above
// kMaxDataSize (plus the container's room) are refused.
//
// The class holds no state; `this` only reaches GetFilePath. A derived
// manager guards its own file: nothing here locks.
class IEncryptedFile {
public:
    static constexpr uint32_t kHeaderSize = 12;
    // Room after the header beyond the plaintext length.
    static constexpr uint32_t kPayloadRoom = 256;
    static constexpr uint32_t kMaxDataSize = 64u << 20;
    static constexpr uint32_t kMaxImageSize = kMaxDataSize + kHeaderSize + kPayloadRoom;

    // The full path of the backing file.
    virtual std::wstring GetFilePath() = 0;

    // The file's text: plain, up to its first zero byte; or deciphered from
    // the image, up to the plaintext's first zero byte. False for an empty
    // path, a missing, empty, too large or unreadable file, or a damaged image.
    [[nodiscard]] bool ReadFromFile(std::string& out, bool encrypted);

    // Replaces the file with `data` (plain, without a terminator) or with its
    // container image. False for an empty path or empty data (nothing is
    // touched), a data size above kMaxDataSize, or a failed write.
    [[nodiscard]] bool WriteToFile(const std::string& data, bool encrypted);

    // Decrypt of an image held in memory; false for null data or size 0.
    [[nodiscard]] static bool DecryptBuffer(const void* data, uint32_t size, CByteBuffer& out);

    // `out` = the whole image of a non-empty plaintext (its length + 268 bytes).
    [[nodiscard]] static bool Encrypt(const std::string& plaintext, CByteBuffer& out);

    // `out` = the plaintext of an image. False when the image is null, shorter
    // than the header or longer than kMaxImageSize, has another magic, names a
    // payload longer than the rest of the image, fails to decipher, does not
    // match its checksum, or holds an empty plaintext.
    [[nodiscard]] static bool Decrypt(const void* image, uint32_t size, CByteBuffer& out);

    // The sum modulo 2^32 of the whole little-endian 32-bit words of the data;
    // 1 to 3 trailing bytes are not counted: "abc" => 0, "abcd" => 0x64636261.
    [[nodiscard]] static uint32_t Checksum(const void* data, uint32_t size);

    // Replaces the file at `path` with `size` bytes of `data` (temporary file,
    // flush, rename). Missing folders are not created. False for an empty
    // path or any failure, which leaves the old file and no temporary file.
    [[nodiscard]] static bool WriteBuffer(std::wstring path, const void* data, uint32_t size);

protected:
    IEncryptedFile() = default;
    ~IEncryptedFile() = default;
    IEncryptedFile(const IEncryptedFile&) = default;
    IEncryptedFile& operator=(const IEncryptedFile&) = default;
};

}  // namespace PULIB
