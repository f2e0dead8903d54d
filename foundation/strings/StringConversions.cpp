// The conversions between the three string classes. Every one passes through UTF-16, and
// every one into a string object takes the same steps: an empty source empties the target;
// the target reserves the worst case for the source's length (discarding its text); the
// code-page function converts into the whole room; a failed conversion leaves it empty.
#include "foundation/strings/AStr.h"
#include "foundation/strings/CodePage.h"
#include "foundation/strings/Utf8Str.h"
#include "foundation/strings/WStr.h"

#include <climits>
#include <cstring>

namespace plx {

namespace {

int MeasureUnits(const char16_t* text) {
    int units = 0;
    while (units < INT_MAX && text[units] != u'\0') {
        ++units;
    }
    return units;
}

int MeasureBytes(const char* text) {
    const std::size_t length = std::strlen(text);
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

// The length a conversion gave, or -1 when it failed or claims more than the room.
int ConvertedLength(int written, int room) {
    return (written <= 0 || written > room) ? -1 : written - 1;
}

} // namespace

// ---- CAStr: from UTF-16 and UTF-8 ----

CAStr::CAStr(const CUtf8Str& text) {
    *this = text;
}

CAStr::CAStr(const char16_t* text) {
    SetFromWide(text);
}

CAStr& CAStr::SetFromWide(const char16_t* text) {
    SetFromWideUnits(text, text == nullptr ? 0 : MeasureUnits(text));
    return *this;
}

CAStr& CAStr::operator=(const CWStr& text) {
    SetFromWideUnits(text.c_str(), text.GetLength());
    return *this;
}

CAStr& CAStr::operator=(const CUtf8Str& text) {
    const CWStr wide(text);
    SetFromWideUnits(wide.c_str(), wide.GetLength());
    return *this;
}

// Two bytes per UTF-16 unit: the largest character of any ANSI code page the platform allows.
void CAStr::SetFromWideUnits(const char16_t* text, int units) {
    if (text == nullptr || units == 0 || units > (INT_MAX - 2) / 2 || !Reserve(2 * units, false)) {
        Empty(false);
        return;
    }
    const int room = capacity_ + 1;
    const int length = ConvertedLength(WideToAnsi(text_, text, room), room);
    length_ = length < 0 ? 0 : length;
    text_[length_] = '\0';
}

// ---- CUtf8Str: from UTF-16 and ANSI ----

CUtf8Str::CUtf8Str(const CWStr& text) {
    SetFromWide(text.c_str(), text.GetLength());
}

CUtf8Str::CUtf8Str(const CAStr& text) {
    *this = text;
}

CUtf8Str& CUtf8Str::operator=(const CWStr& text) {
    SetFromWide(text.c_str(), text.GetLength());
    return *this;
}

CUtf8Str& CUtf8Str::operator=(const CAStr& text) {
    const CWStr wide(text);
    SetFromWide(wide.c_str(), wide.GetLength());
    return *this;
}

void CUtf8Str::SetFromWide(const char16_t* text, int units) {
    if (units == 0 || units > (INT_MAX - 6) / 5 || !Reserve(5 * units + 5, false)) {
        MakeEmpty();
        return;
    }
    const int room = Capacity() + 1;
    const int length = ConvertedLength(WideToUtf8(buffer_.Block(), text, room), room);
    length_ = length < 0 ? 0 : length;
    buffer_.Block()[length_] = '\0';
}

// ---- CWStr: from ANSI and UTF-8 ----

CWStr::CWStr(const CAStr& text) {
    SetFromMultiByte(text.c_str(), text.GetLength(), AnsiToWide);
}

CWStr::CWStr(const char* text) {
    SetFromMultiByte(text, text == nullptr ? 0 : MeasureBytes(text), AnsiToWide);
}

CWStr::CWStr(const CUtf8Str& text) {
    SetFromMultiByte(text.c_str(), text.GetLength(), Utf8ToWide);
}

CWStr& CWStr::operator=(const CAStr& text) {
    SetFromMultiByte(text.c_str(), text.GetLength(), AnsiToWide);
    return *this;
}

CWStr& CWStr::operator=(const char* text) {
    SetFromMultiByte(text, text == nullptr ? 0 : MeasureBytes(text), AnsiToWide);
    return *this;
}

CWStr& CWStr::operator=(const CUtf8Str& text) {
    SetFromMultiByte(text.c_str(), text.GetLength(), Utf8ToWide);
    return *this;
}

// One UTF-16 unit at most per byte, in any code page and in UTF-8.
void CWStr::SetFromMultiByte(const char* text, int bytes, MultiByteConverter convert) {
    if (bytes == 0 || !Reserve(bytes, false)) {
        MakeEmpty();
        return;
    }
    const int room = Capacity() + 1;
    const int length = ConvertedLength(convert(buffer_.Block(), text, room), room);
    length_ = length < 0 ? 0 : length;
    buffer_.Block()[length_] = u'\0';
}

} // namespace plx
