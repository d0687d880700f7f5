/*
 * Manages CByteBuffer's malloc block. Assign replaces it with size bytes of fill plus one zero
 * byte, Clear frees it, and a move hands the block over and leaves the source empty.
 */
#include "pulib/ByteBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace PULIB {

CByteBuffer::~CByteBuffer() { Clear(); }

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
    // Without this check a self-move would free the block in Clear and then take back the freed
    // pointer.
    if (this != &other) {
        Clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool CByteBuffer::Assign(uint32_t size, uint8_t fill) {
    // Checked before Clear, so a zero size leaves the old block in place.
    if (size == 0) {
        return false;
    }
    Clear();
    // size + 1 wraps in a 32-bit size_t for the largest sizes.
    const uint64_t blockSize = static_cast<uint64_t>(size) + 1;
    if (blockSize > SIZE_MAX) {
        return false;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blockSize)));
    if (!block) {
        return false;
    }
    std::memset(block, fill, size);
    block[size] = 0;
    data_ = block;
    size_ = size;
    return true;
}

void CByteBuffer::Clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace PULIB
