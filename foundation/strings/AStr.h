#pragma once

#include <cstdarg>
#include <cstdint>

namespace plx {

class CUtf8Str;
class CWStr;

// Heap string of 8-bit text in the process ANSI code page. A null string (no block) differs
// from an empty one (a block holding no text): the script host reads a null string as a
// database NULL or a missing variable. Operations that take a byte count keep NUL bytes;
// those that search or measure as C strings stop at the first NUL.
class CAStr {
public:
    CAStr() = default;
    CAStr(const char* text);
    explicit CAStr(char c);
    CAStr(const char* text, int count);
    CAStr(const CAStr& other);
    CAStr(CAStr&& other) noexcept;
    CAStr(const CUtf8Str& text);
    CAStr(const char16_t* text);
    virtual ~CAStr();

    CAStr& operator=(const char* text);
    CAStr& operator=(const CAStr& other);
    CAStr& operator=(CAStr&& other) noexcept;
    CAStr& operator=(const CWStr& text);
    CAStr& operator=(const CUtf8Str& text);

    // Buffer management.
    bool Reserve(int n, bool bKeep);
    char* GetBuffer(int n);
    void ReleaseBuffer(int n = -1);
    void Empty(bool bFree = false);
    void Clear(bool bFree = false) { Empty(bFree); }

    // Access.
    int GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }
    bool IsNull() const { return text_ == nullptr; }
    const char* c_str() const;
    const char* GetString() const { return c_str(); }
    char GetAt(int i) const { return text_[i]; }

    // Assignment.
    CAStr& Assign(const char* src, int len = -1);
    CAStr& AssignLong(int32_t value);
    CAStr& SetFromWide(const char16_t* text);

    // Appending.
    CAStr& Append(const char* src, int len = -1);
    CAStr& AppendChar(char c);
    CAStr& operator+=(const char* text);
    CAStr& operator+=(const CAStr& other);
    CAStr& operator+=(char c);
    CAStr operator+(const char* text) const;
    CAStr operator+(const CAStr& other) const;

    // Comparison: 0 equal, negative less, positive greater; bytes compare as unsigned.
    int Compare(const char* text) const;
    int Compare(const CAStr& other) const;
    int CompareN(const char* text, int n) const;
    int CompareNoCase(const char* text) const;
    bool operator==(const char* text) const;
    bool EndsWith(const char* suffix) const;

    // Search.
    const char* Find(const char* sub, int start = 0) const;
    int FindOneOf(const char* chars) const;

    // Editing in place.
    CAStr& Remove(char c);
    CAStr& Remove(const char* sub);
    CAStr& Replace(const char* oldText, const char* newText);
    CAStr& MakeUpper();
    CAStr& MakeLower();
    CAStr& TrimLeft();
    CAStr& TrimRight();
    CAStr& Trim();
    CAStr& ToHex(bool bSpace);
    CAStr& Unescape();

    // Slicing.
    CAStr Left(int n) const;
    CAStr Right(int n) const;
    CAStr Mid(int pos, int n) const;
    CAStr Mid(int pos) const;

    // printf-style formatting. The result is formatted into a fresh block, so arguments and
    // the format may point into this string's own text.
    CAStr& Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    CAStr& FormatV(const char* fmt, va_list args);

private:
    void Free();
    void Swap(CAStr& other) noexcept;
    bool OverlapsBlock(const char* src, int len) const;
    void SetFromWideUnits(const char16_t* text, int units);
    CAStr& RemoveSubstring(const char* sub, int subLength);
    CAStr& ReplaceInPlace(const char* oldText, int oldLength, const char* newText, int newLength);
    CAStr& ReplaceGrowing(const char* oldText, int oldLength, const char* newText, int newLength);

    char* text_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

} // namespace plx
