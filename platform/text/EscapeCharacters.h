#pragma once

#include <cstddef>

// The characters of backslash escapes, which the program's and the connector's escape decoders
// (and the program's URL decoding) read alike. ASCII only, independent of the process locale.
namespace platform {

// The value of a hexadecimal digit of either case, or -1 for any other character.
int HexDigitValue(char c);

// Reads the number of an escape: up to `maxDigits` digits of `base` (8 or 16) from
// text[from, length), stopping at the first other character (a NUL too). Returns how many digits
// it read; `value` is their number (0 for none).
int ReadEscapeNumber(const char* text, std::size_t length, std::size_t from, int base, int maxDigits,
                     unsigned& value);

// The byte of a one-letter escape: backslash, a, b, f, n, r, t and v (lower case only), or -1 for
// any other letter.
int EscapeLetterByte(char letter);

} // namespace platform
