/*
 * Keeps UTF-8 bytes in a CHeapBuffer whose size is the capacity plus one terminator byte, with
 * length_ counting only text bytes. Assign is the copying path used by the constructors and copy
 * assignment; it sizes the block through Reserve and uses IsOverlapping to catch a source inside
 * its own block. Moves hand the block over whole. Formatting is done by CAStr, and the result
 * comes back through Assign.
 */
#include "foundation/strings/Utf8Str.h"

#include "foundation/strings/AStr.h"
#include "foundation/strings/AsciiText.h"
#include "foundation/strings/FormatSupport.h"

#include <climits>
#include <cstring>

namespace plx {

CUtf8Str::CUtf8Str(const char* text) {
    Assign(text, -1);
}

CUtf8Str::CUtf8Str(const char* text, int count) {
    Assign(text, count);
}

CUtf8Str::CUtf8Str(const CUtf8Str& other) {
    Assign(other.buffer_.Block(), other.length_);
}

// The moved-from object is left with no block and length 0, so its c_str gives an empty text.
CUtf8Str::CUtf8Str(CUtf8Str&& other) noexcept : buffer_(std::move(other.buffer_)), length_(other.length_) {
    other.length_ = 0;
}

CUtf8Str& CUtf8Str::operator=(const CUtf8Str& other) {
    if (this != &other) {
        Assign(other.c_str(), other.length_);
    }
    return *this;
}

CUtf8Str& CUtf8Str::operator=(CUtf8Str&& other) noexcept {
    if (this != &other) {
        buffer_ = std::move(other.buffer_);
        length_ = other.length_;
        other.length_ = 0;
    }
    return *this;
}

void CUtf8Str::MakeEmpty() {
    length_ = 0;
    if (buffer_.Block() != nullptr) {
        buffer_.Block()[0] = '\0';
    }
}

// Reserves room for n bytes plus the terminator, and INT_MAX is refused because n + 1 would
// overflow. Without bKeep the text is dropped. With bKeep, a block that already fits is cut at n:
// length 10 and n 4 keeps 4 bytes. A block that had to grow keeps all its text, since realloc
// preserved it.
bool CUtf8Str::Reserve(int n, bool bKeep) {
    if (n < 0 || n == INT_MAX) {
        return false;
    }
    const bool fits = buffer_.Block() != nullptr && n <= Capacity();
    if (!fits && !buffer_.Grow(n + 1)) {
        return false;
    }
    char* block = buffer_.Block();
    if (!bKeep) {
        block[0] = '\0';
        length_ = 0;
    } else if (fits) {
        block[n] = '\0';
        if (length_ > n) {
            length_ = n;
        }
    } else {
        block[length_] = '\0';
    }
    return true;
}

char* CUtf8Str::GetBuffer(int n) {
    return Reserve(n, false) ? buffer_.Block() : nullptr;
}

void CUtf8Str::ReleaseBuffer(int n) {
    char* block = buffer_.Block();
    if (block == nullptr) {
        length_ = 0;
        return;
    }
    const int capacity = Capacity();
    if (n < 0) {
        // With no length given, the text is measured to its first NUL, but never past the
        // capacity.
        length_ = static_cast<int32_t>(strnlen(block, static_cast<std::size_t>(capacity)));
    } else {
        length_ = n > capacity ? capacity : n;
    }
    block[length_] = '\0';
}

CUtf8Str& CUtf8Str::Assign(const char* src, int count) {
    if (src == nullptr) {
        buffer_.Free();
        length_ = 0;
        return *this;
    }
    if (count < 0) {
        const std::size_t measured = std::strlen(src);
        count = measured > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(measured);
    }
    if (count == 0) {
        MakeEmpty();
        return *this;
    }
    // A source inside this object's own block would be clobbered by Reserve, which writes block[0]
    // and may realloc. So the source is copied first, and the copy is assigned.
    if (IsOverlapping(buffer_.Block(), static_cast<std::size_t>(buffer_.Size()), src,
                      static_cast<std::size_t>(count))) {
        const CUtf8Str copy(src, count);
        return Assign(copy.buffer_.Block(), copy.length_);
    }
    if (Reserve(count, false)) {
        std::memcpy(buffer_.Block(), src, static_cast<std::size_t>(count));
        length_ = count;
        buffer_.Block()[count] = '\0';
    }
    return *this;
}

CUtf8Str& CUtf8Str::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
    return *this;
}

CUtf8Str& CUtf8Str::FormatV(const char* fmt, va_list args) {
    if (fmt == nullptr) {
        MakeEmpty();
        return *this;
    }
    // The narrow class formats into its own fresh block, so fmt and args may point in here.
    CAStr formatted;
    formatted.FormatV(fmt, args);
    return Assign(formatted.c_str(), formatted.GetLength());
}

CUtf8Str& CUtf8Str::MakeUpper() {
    char* block = buffer_.Block();
    // Stops at length_ or at an embedded NUL, whichever comes first. Bytes of 0x80 and above are
    // never ASCII letters, so multibyte UTF-8 sequences pass through unchanged.
    for (int i = 0; i < length_ && block[i] != '\0'; ++i) {
        block[i] = ToAsciiUpper(block[i]);
    }
    return *this;
}

const char* CUtf8Str::c_str() const {
    return length_ != 0 ? buffer_.Block() : "";
}

} // namespace plx
