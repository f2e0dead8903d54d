#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace plx {

// The heap block of CUtf8Str and CWStr: a block from the C runtime heap and its size in
// bytes. It grows to exactly the size asked for and never shrinks; it owns its block.
template <typename Unit>
class CHeapBuffer {
public:
    CHeapBuffer() = default;
    CHeapBuffer(const CHeapBuffer&) = delete;
    CHeapBuffer& operator=(const CHeapBuffer&) = delete;
    CHeapBuffer(CHeapBuffer&& other) noexcept { Swap(other); }
    CHeapBuffer& operator=(CHeapBuffer&& other) noexcept {
        if (this != &other) {
            Free();
            Swap(other);
        }
        return *this;
    }
    ~CHeapBuffer() { Free(); }

    // True when the block has at least size bytes afterwards; size 0 or an allocation
    // failure gives false and leaves the block as it was.
    bool Grow(int32_t size) {
        if (size <= 0) {
            return false;
        }
        if (block_ != nullptr && size <= size_) {
            return true;
        }
        auto* grown = static_cast<Unit*>(std::realloc(block_, static_cast<std::size_t>(size)));
        if (grown == nullptr) {
            return false;
        }
        block_ = grown;
        size_ = size;
        return true;
    }

    void Free() {
        std::free(block_);
        block_ = nullptr;
        size_ = 0;
    }

    void Swap(CHeapBuffer& other) noexcept {
        std::swap(block_, other.block_);
        std::swap(size_, other.size_);
    }

    Unit* Block() const { return block_; }
    int32_t Size() const { return size_; }

private:
    Unit* block_ = nullptr;
    int32_t size_ = 0;
};

} // namespace plx
