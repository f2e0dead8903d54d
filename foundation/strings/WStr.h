#pragma once

#include "foundation/strings/HeapBuffer.h"

#include <cstdint>

namespace plx {

class CAStr;
class CUtf8Str;

// UTF-16 text as the script engine meets it, in 16-bit units. There is no null/empty
// distinction for callers: c_str gives an empty text for no text.
class CWStr {
public:
    CWStr() = default;
    CWStr(const char16_t* text, int count = -1);
    CWStr(const CWStr& other);
    CWStr(CWStr&& other) noexcept;
    CWStr(const CAStr& text);
    CWStr(const char* text);
    CWStr(const CUtf8Str& text);
    virtual ~CWStr() = default;

    CWStr& operator=(const CWStr& other);
    CWStr& operator=(CWStr&& other) noexcept;
    CWStr& operator=(const CAStr& text);
    CWStr& operator=(const char* text);
    CWStr& operator=(const CUtf8Str& text);

    bool Reserve(int n, bool bKeep);
    char16_t* GetBuffer(int n);
    void ReleaseBuffer(int n = -1);
    CWStr& Assign(const char16_t* src, int count = -1);

    int GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }
    const char16_t* c_str() const;
    const char16_t* GetString() const { return c_str(); }

private:
    int Capacity() const { return buffer_.Size() >= 3 ? buffer_.Size() / 2 - 1 : 0; }
    void MakeEmpty();
    using MultiByteConverter = int (*)(char16_t* out, const char* text, int outSize);
    void SetFromMultiByte(const char* text, int bytes, MultiByteConverter convert);

    CHeapBuffer<char16_t> buffer_;
    int32_t length_ = 0;
};

} // namespace plx
