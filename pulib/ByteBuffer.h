// A byte block from malloc with its size.
#pragma once

#include <cstdint>

namespace PULIB {

// Owns one block from malloc and frees it when destroyed or re-assigned. A
// buffer filled by Assign always has one zero byte after its size() bytes, so
// its data reads as zero-terminated text. Movable, not copyable. Not
// thread-safe.
class CByteBuffer {
public:
    CByteBuffer() = default;
    ~CByteBuffer();
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Replaces the block with `size` bytes of `fill` (plus the zero byte).
    // False for size 0 (the buffer is left as it was) and when the memory
    // cannot be had (the buffer is then empty).
    [[nodiscard]] bool Assign(uint32_t size, uint8_t fill);

    // Frees the block; the buffer is empty afterwards.
    void Clear();

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

}  // namespace PULIB
