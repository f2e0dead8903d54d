#pragma once

#include "foundation/strings/HeapBuffer.h"

#include <cstdarg>
#include <cstdint>

namespace plx {

class CAStr;
class CWStr;

// UTF-8 bytes as the XML library meets them. The bytes are kept as given and never checked;
// there is no null/empty distinction for callers: c_str gives an empty text for no text.
class CUtf8Str {
public:
    CUtf8Str() = default;
    CUtf8Str(const char* text);
    CUtf8Str(const char* text, int count);
    CUtf8Str(const CUtf8Str& other);
    CUtf8Str(CUtf8Str&& other) noexcept;
    CUtf8Str(const CWStr& text);
    CUtf8Str(const CAStr& text);
    virtual ~CUtf8Str() = default;

    CUtf8Str& operator=(const CUtf8Str& other);
    CUtf8Str& operator=(CUtf8Str&& other) noexcept;
    CUtf8Str& operator=(const CWStr& text);
    CUtf8Str& operator=(const CAStr& text);

    bool Reserve(int n, bool bKeep);
    char* GetBuffer(int n);
    void ReleaseBuffer(int n = -1);
    CUtf8Str& Assign(const char* src, int count = -1);

    CUtf8Str& Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    CUtf8Str& FormatV(const char* fmt, va_list args);
    CUtf8Str& MakeUpper();

    int GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }
    const char* c_str() const;

private:
    int Capacity() const { return buffer_.Size() > 0 ? buffer_.Size() - 1 : 0; }
    void MakeEmpty();
    void SetFromWide(const char16_t* text, int units);

    CHeapBuffer<char> buffer_;
    int32_t length_ = 0;
};

} // namespace plx
