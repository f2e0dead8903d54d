#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/strings/Utf8Str.h"

namespace plx {

// URL encoding byte by byte: with bPlus white space becomes "+"; ASCII letters, digits and
// "._-$,;~()" stay; every other byte becomes "%" and two upper-case hexadecimal digits.
//
// The buffer holds size bytes, the last one kept for the NUL. On return size is the text's
// length when everything fitted (result true), otherwise the size needed with the NUL (result
// false, the buffer holds no usable text). A null buffer or a size of 0 only measures.
bool UrlEncode(const char* text, char* buffer, int& size, bool bPlus);

// Encodes into a string (an empty text when its space cannot be had); returns its text.
const char* UrlEncode(const char* text, CAStr& out, bool bPlus);

// Decoding: "%" and two hexadecimal digits of either case become that byte, with bPlus "+"
// becomes a blank, everything else (a "%" without two digits too) is copied. Size and result
// as for UrlEncode.
bool UrlDecode(const char* text, char* buffer, int& size, bool bPlus);

// Decodes into a UTF-8 string, emptied first; returns its text.
const char* UrlDecode(const char* text, CUtf8Str& out, bool bPlus);

} // namespace plx
