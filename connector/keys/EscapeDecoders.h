#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The backslash escapes of the connector's texts.
//
// Character escapes (the letter compared without case): \a 7, \b 8, \f 12, \n 10, \r 13, \t 9,
// \v 11, two backslashes one backslash, \x with up to two hexadecimal digits, \0 with up to three
// octal digits (no digit gives 0; more than a byte holds keeps the low byte).
//
// Decodes one escape at the start of `text` (of `length` bytes), which begins with the backslash
// when `withBackslash` is set and with the letter otherwise. Returns the number of characters
// used (the backslash counted when given) and writes the byte. A letter that is no escape writes
// nothing and returns the characters before the letter (1 with the backslash, 0 without), which
// is also what a text that ends before the letter returns.
int DecodeEscape(const char* text, size_t length, uint8_t& byte, bool withBackslash);

// Key escapes of typed texts: \1 up, \2 down, \3 left, \4 right, \5 page up, \6 page down, and \v
// or \V followed by a character escape body without backslash giving the virtual-key code
// (\vx70 is F1). Returns 1 and sets the code and the characters used (the backslash counted when
// given) when `text` starts with one; else 0 and code 0 (also for a \v whose body cannot be read).
int DecodeKeyEscape(const char* text, size_t length, uint16_t& virtualKey, int& used, bool withBackslash);

// Decodes the escapes of a byte text (the Delimiter, Prefix and Postfix of listen mode) into
// `out` while it has room: character escapes give their byte, the key escapes \1 to \6 and \v
// give one NUL byte each (\v with the three characters after its letter, as far as the text
// goes), a backslash before a letter that is no escape is dropped and the letter kept, and a
// backslash at the end (or every byte, when `escapes` is off) is copied. Returns the bytes written.
size_t TranslateEscapes(std::string_view text, std::span<uint8_t> out, bool escapes);
