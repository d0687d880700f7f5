/*
 * Reads and writes a data manager's backing file whole, either as plain text or as the container
 * image the header lays out. ReadFromFile loads the bytes with ReadWholeFile, then either keeps
 * the text up to its first zero byte or passes the bytes through Decrypt. WriteToFile either hands
 * the text straight to WriteBuffer or first builds an image with Encrypt. WriteBuffer writes
 * through WriteNewFile to a temporary name and renames it over the target. Encrypt and Decrypt
 * agree on the offsets below, and both apply Checksum to the plaintext.
 */
#include "pulib/EncryptedFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "pulib/DataCipher.h"
#include "pulib/WindowsInclude.h"

namespace PULIB {

namespace {

constexpr uint8_t kMagic[4] = {'O', 'X', 'W', 'A'};
// Offsets of the checksum and payload length within the header; kHeaderSize 12 covers these two
// words and the four magic bytes.
constexpr uint32_t kChecksumOffset = 4;
constexpr uint32_t kLengthOffset = 8;

// Bytes {0x61, 0x62, 0x63, 0x64} => 0x64636261; StoreLittleEndian writes the same order back.
uint32_t LoadLittleEndian(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void StoreLittleEndian(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

// The text of `bytes` up to its first zero byte: "a\0b" => "a".
std::string TextUpToZero(const uint8_t* bytes, uint32_t size) {
    const auto* text = reinterpret_cast<const char*>(bytes);
    const void* zero = std::memchr(text, 0, size);
    return std::string(text, zero ? static_cast<const char*>(zero) - text : size);
}

// Reads the whole file into `buffer`; false for a missing, empty, too large or
// unreadable file.
bool ReadWholeFile(const std::wstring& path, CByteBuffer& buffer) {
    // With only FILE_SHARE_READ, the open fails while another handle holds the file for writing.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool result = false;
    LARGE_INTEGER size{};
    // Sizes above kMaxImageSize are refused here, so the cast to uint32_t below cannot truncate.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        size.QuadPart <= IEncryptedFile::kMaxImageSize &&
        buffer.Assign(static_cast<uint32_t>(size.QuadPart), 0)) {
        DWORD done = 0;
        DWORD read = 0;
        // The loop also ends when ReadFile fails or returns 0 bytes, which happens if the file
        // turns out shorter than its size said; done then stays below the buffer size and the
        // result is false.
        while (done < buffer.size() &&
               ReadFile(file, buffer.data() + done, buffer.size() - done, &read, nullptr) &&
               read > 0) {
            done += read;
        }
        result = done == buffer.size();
    }
    CloseHandle(file);
    return result;
}

// Writes all bytes to a new file at `path` and flushes them to the disk. An
// entry already there (a leftover, or a link planted to have the bytes
// written elsewhere) is removed, never opened: the file is created only
// where no entry exists, so nothing but a file of its own is written.
bool WriteNewFile(const std::wstring& path, const void* data, uint32_t size) {
    DeleteFileW(path.c_str());
    // Share mode 0 keeps other handles out while the file is written. CREATE_NEW fails if an entry
    // appears at the name after DeleteFileW, so such an entry is never opened.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // With size 0 an empty file is created and still flushed.
    const bool result =
        (size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size)) &&
        FlushFileBuffers(file);
    CloseHandle(file);
    return result;
}

}  // namespace

bool IEncryptedFile::ReadFromFile(std::string& out, bool encrypted) {
    const std::wstring path = GetFilePath();
    CByteBuffer content;
    // ReadWholeFile refuses an empty file, so `content` holds at least one byte.
    if (path.empty() || !ReadWholeFile(path, content)) {
        return false;
    }
    if (!encrypted) {
        out = TextUpToZero(content.data(), content.size());
        return true;
    }
    CByteBuffer plain;
    if (!Decrypt(content.data(), content.size(), plain)) {
        return false;
    }
    out = TextUpToZero(plain.data(), plain.size());
    return true;
}

bool IEncryptedFile::WriteToFile(const std::string& data, bool encrypted) {
    const std::wstring path = GetFilePath();
    // The plain path applies the same kMaxDataSize limit as Encrypt.
    if (path.empty() || data.empty() || data.size() > kMaxDataSize) {
        return false;
    }
    if (!encrypted) {
        return WriteBuffer(path, data.data(), static_cast<uint32_t>(data.size()));
    }
    CByteBuffer image;
    if (!Encrypt(data, image)) {
        return false;
    }
    return WriteBuffer(path, image.data(), image.size());
}

bool IEncryptedFile::WriteBuffer(std::wstring path, const void* data, uint32_t size) {
    if (path.empty() || (!data && size > 0)) {
        return false;
    }
    // Readers see the old file or the new one, never a part of either.
    const std::wstring temporary = path + L".tmp";
    if (!WriteNewFile(temporary, data, size)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    // The rename swaps the file in one step, and MOVEFILE_WRITE_THROUGH makes the call wait until
    // the move is on the disk. On failure, the temporary file is removed and the old file stays.
    if (!MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool IEncryptedFile::DecryptBuffer(const void* data, uint32_t size, CByteBuffer& out) {
    if (!data || size == 0) {
        return false;
    }
    return Decrypt(data, size, out);
}

bool IEncryptedFile::Encrypt(const std::string& plaintext, CByteBuffer& out) {
    if (plaintext.empty() || plaintext.size() > kMaxDataSize) {
        return false;
    }
    const auto size = static_cast<uint32_t>(plaintext.size());
    CByteBuffer image;
    // A 100-byte plaintext gives a 368-byte image: 12 header bytes plus 100 + 256 bytes of payload
    // room.
    if (!image.Assign(size + kHeaderSize + kPayloadRoom, 0)) {
        return false;
    }
    std::memcpy(image.data(), kMagic, sizeof(kMagic));
    StoreLittleEndian(image.data() + kChecksumOffset, Checksum(plaintext.data(), size));
    // On input, payloadSize is the room EncipherData may fill; on output, it is the length
    // written, stored at offset 8. The zero bytes after the payload are left as they are.
    uint32_t payloadSize = size + kPayloadRoom;
    if (!EncipherData(plaintext.data(), size, image.data() + kHeaderSize, &payloadSize)) {
        return false;
    }
    StoreLittleEndian(image.data() + kLengthOffset, payloadSize);
    out = std::move(image);
    return true;
}

bool IEncryptedFile::Decrypt(const void* image, uint32_t size, CByteBuffer& out) {
    if (!image || size < kHeaderSize || size > kMaxImageSize) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const uint32_t payloadSize = LoadLittleEndian(bytes + kLengthOffset);
    // Since size is at least kHeaderSize, this subtraction cannot wrap.
    if (payloadSize > size - kHeaderSize) {
        return false;
    }
    CByteBuffer plain;
    // The whole image size serves as room for the plaintext; DecipherData narrows plainSize to the
    // real length.
    if (!plain.Assign(size, 0)) {
        return false;
    }
    uint32_t plainSize = size;
    if (!DecipherData(bytes + kHeaderSize, payloadSize, plain.data(), &plainSize)) {
        return false;
    }
    if (Checksum(plain.data(), plainSize) != LoadLittleEndian(bytes + kChecksumOffset)) {
        return false;
    }
    CByteBuffer result;
    if (!result.Assign(plainSize, 0)) {
        return false;  // an empty plaintext is no data file
    }
    std::memcpy(result.data(), plain.data(), plainSize);
    out = std::move(result);
    return true;
}

uint32_t IEncryptedFile::Checksum(const void* data, uint32_t size) {
    uint32_t sum = 0;
    if (!data) {
        return sum;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Counting by the bytes still left stops before a partial word: for size 6, the word at offset
    // 0 is added and the loop ends with 2 bytes left.
    for (uint32_t offset = 0; size - offset >= 4; offset += 4) {
        sum += LoadLittleEndian(bytes + offset);
    }
    return sum;
}

}  // namespace PULIB
