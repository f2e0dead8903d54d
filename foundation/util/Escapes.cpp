#include "foundation/util/Escapes.h"

#include "foundation/strings/AsciiText.h"

#include <utility>

namespace plx {

namespace {

int DigitValue(char c, int base) {
    const int value = AsciiHexDigitValue(c);
    return value < base ? value : -1;
}

// Reads up to maxDigits digits of base from text[start], within length and before a NUL.
int ReadNumber(const char* text, int start, int length, int base, int maxDigits, int* value) {
    int digits = 0;
    *value = 0;
    while (digits < maxDigits && start + digits < length) {
        const int digit = DigitValue(text[start + digits], base);
        if (digit < 0) {
            break;
        }
        *value = *value * base + digit;
        ++digits;
    }
    return digits;
}

// The byte of a one-letter escape, or -1 for a letter that is not one.
int LetterEscape(char letter) {
    switch (letter) {
    case '\\':
        return '\\';
    case 'a':
        return 7;
    case 'b':
        return 8;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'v':
        return 11;
    default:
        return -1;
    }
}

} // namespace

int ParseEscapeSequence(const char* text, int length, char* out, bool bHasBackslash) {
    const int letterAt = bHasBackslash ? 1 : 0;
    const int backslash = bHasBackslash ? 1 : 0;
    *out = '\0';
    if (text == nullptr || letterAt >= length || text[letterAt] == '\0') {
        return backslash;
    }
    const char letter = text[letterAt];
    int value = 0;
    if (letter == '0') {
        const int digits = ReadNumber(text, letterAt + 1, length, 8, 3, &value);
        *out = static_cast<char>(value & 0xFF);
        return backslash + 1 + digits;
    }
    if (letter == 'x') {
        const int digits = ReadNumber(text, letterAt + 1, length, 16, 2, &value);
        *out = static_cast<char>(value);
        return backslash + 1 + digits;
    }
    const int byte = LetterEscape(letter);
    if (byte < 0) {
        return backslash;
    }
    *out = static_cast<char>(byte);
    return backslash + 1;
}

void UnescapeNulAndBackslash(CAStr& text) {
    const int length = text.GetLength();
    CAStr result;
    // Never longer than the text: one block, filled in one pass (packets come by the thousand).
    char* out = length > 0 ? result.GetBuffer(length) : nullptr;
    int written = 0;
    if (out != nullptr) {
        for (int i = 0; i < length; ++i) {
            const char c = text.GetAt(i);
            const bool escape = c == '\\' && i + 1 < length;
            if (escape && text.GetAt(i + 1) == '0') {
                out[written++] = '\0';
                ++i;
            } else if (escape && text.GetAt(i + 1) == '\\') {
                out[written++] = '\\';
                ++i;
            } else {
                out[written++] = c;
            }
        }
        result.ReleaseBuffer(written);
    }
    text = std::move(result);
}

} // namespace plx
