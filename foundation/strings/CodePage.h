#pragma once

namespace plx {

// Code-page conversions of the string classes, through the platform's one conversion. Each
// converts a zero-terminated source as a whole, terminator included, into an output of
// outSize units (bytes or UTF-16 units). They return the units written including the
// terminator, or 0 when the output is too small (or outSize is 0). Bad input does not fail:
// it is substituted (U+FFFD, or the code page's default character).
int WideToAnsi(char* out, const char16_t* text, int outSize);
int WideToUtf8(char* out, const char16_t* text, int outSize);
int AnsiToWide(char16_t* out, const char* text, int outSize);
int Utf8ToWide(char16_t* out, const char* text, int outSize);

} // namespace plx
