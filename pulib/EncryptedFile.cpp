#include "pulib/EncryptedFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "pulib/DataCipher.h"

namespace PULIB {

namespace {

constexpr uint8_t kMagic[4] = {'O', 'X', 'W', 'A'};
constexpr uint32_t kChecksumOffset = 4;
constexpr uint32_t kLengthOffset = 8;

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

}  // namespace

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
    if (!image.Assign(size + kHeaderSize + kPayloadRoom, 0)) {
        return false;
    }
    std::memcpy(image.data(), kMagic, sizeof(kMagic));
    StoreLittleEndian(image.data() + kChecksumOffset, Checksum(plaintext.data(), size));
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
    if (payloadSize > size - kHeaderSize) {
        return false;
    }
    CByteBuffer plain;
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
    for (uint32_t offset = 0; size - offset >= 4; offset += 4) {
        sum += LoadLittleEndian(bytes + offset);
    }
    return sum;
}

}  // namespace PULIB
