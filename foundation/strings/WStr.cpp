/*
 * Keeps UTF-16 text in a CHeapBuffer sized in bytes, so n units take 2 * n + 2 bytes with the
 * terminator, while length_ counts units. It mirrors the UTF-8 class. Assign is the copying path
 * used by the constructors and copy assignment, Reserve sizes the block, and moves hand the block
 * over whole.
 */
#include "foundation/strings/WStr.h"

#include "foundation/strings/FormatSupport.h"

#include <climits>
#include <cstring>

namespace plx {

namespace {

int MeasureUnits(const char16_t* text, int limit) {
    int units = 0;
    while (units < limit && text[units] != u'\0') {
        ++units;
    }
    return units;
}

// This is the largest unit count whose byte size 2 * n + 2 still fits in an int: 1073741822 units
// need 2147483646 bytes.
constexpr int kMaxUnits = (INT_MAX - 2) / 2;

} // namespace

CWStr::CWStr(const char16_t* text, int count) {
    Assign(text, count);
}

CWStr::CWStr(const CWStr& other) {
    Assign(other.buffer_.Block(), other.length_);
}

CWStr::CWStr(CWStr&& other) noexcept : buffer_(std::move(other.buffer_)), length_(other.length_) {
    other.length_ = 0;
}

CWStr& CWStr::operator=(const CWStr& other) {
    if (this != &other) {
        Assign(other.c_str(), other.length_);
    }
    return *this;
}

CWStr& CWStr::operator=(CWStr&& other) noexcept {
    if (this != &other) {
        buffer_ = std::move(other.buffer_);
        length_ = other.length_;
        other.length_ = 0;
    }
    return *this;
}

void CWStr::MakeEmpty() {
    length_ = 0;
    if (buffer_.Block() != nullptr) {
        buffer_.Block()[0] = u'\0';
    }
}

bool CWStr::Reserve(int n, bool bKeep) {
    if (n < 0 || n > kMaxUnits) {
        return false;
    }
    const bool fits = buffer_.Block() != nullptr && n <= Capacity();
    // Grow takes a size in bytes, so n = 3 units asks for 2 * 3 + 2 = 8 bytes, the terminator
    // included.
    if (!fits && !buffer_.Grow(2 * n + 2)) {
        return false;
    }
    char16_t* block = buffer_.Block();
    if (!bKeep) {
        block[0] = u'\0';
        length_ = 0;
    } else if (fits) {
        block[n] = u'\0';
        if (length_ > n) {
            length_ = n;
        }
    } else {
        block[length_] = u'\0';
    }
    return true;
}

char16_t* CWStr::GetBuffer(int n) {
    return Reserve(n, false) ? buffer_.Block() : nullptr;
}

void CWStr::ReleaseBuffer(int n) {
    char16_t* block = buffer_.Block();
    if (block == nullptr) {
        length_ = 0;
        return;
    }
    const int capacity = Capacity();
    if (n < 0) {
        // Measures units up to the first zero, but at most up to the capacity, in case the block
        // holds no terminator before its end.
        length_ = MeasureUnits(block, capacity);
    } else {
        length_ = n > capacity ? capacity : n;
    }
    block[length_] = u'\0';
}

CWStr& CWStr::Assign(const char16_t* src, int count) {
    if (src == nullptr) {
        buffer_.Free();
        length_ = 0;
        return *this;
    }
    if (count < 0) {
        // A source given without a count is measured to its terminator, capped at kMaxUnits so
        // that Reserve can still accept it.
        count = MeasureUnits(src, kMaxUnits);
    }
    if (count == 0) {
        MakeEmpty();
        return *this;
    }
    const auto bytes = static_cast<std::size_t>(count) * sizeof(char16_t);
    if (IsOverlapping(buffer_.Block(), static_cast<std::size_t>(buffer_.Size()), src, bytes)) {
        const CWStr copy(src, count);
        return Assign(copy.buffer_.Block(), copy.length_);
    }
    if (Reserve(count, false)) {
        std::memcpy(buffer_.Block(), src, bytes);
        length_ = count;
        buffer_.Block()[count] = u'\0';
    }
    return *this;
}

const char16_t* CWStr::c_str() const {
    return length_ != 0 ? buffer_.Block() : u"";
}

} // namespace plx
