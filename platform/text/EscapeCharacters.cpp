/*
 * ASCII-only helpers for escape decoding: HexDigitValue classifies one character, ReadEscapeNumber
 * builds on it to read a bounded run of octal or hex digits, and EscapeLetterByte maps one-letter
 * escapes to their control bytes.
 */
#include "platform/text/EscapeCharacters.h"

namespace platform {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int ReadEscapeNumber(const char* text, std::size_t length, std::size_t from, int base, int maxDigits,
                     unsigned& value) {
    value = 0;
    int digits = 0;
    for (std::size_t i = from; i < length && digits < maxDigits; ++i, ++digits) {
        const int digit = HexDigitValue(text[i]);
        // Base 8 uses the same digit values and stops at 8, 9 or a letter: "41z" read in base 8
        // gives 2 digits and value 33.
        if (digit < 0 || digit >= base) {
            break;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    return digits;
}

int EscapeLetterByte(char letter) {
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

} // namespace platform
