#pragma once

namespace plx {

// Character rules of the string classes. They are ASCII only and independent of the process
// locale, which the GUI toolkit changes: the same text compares and trims alike everywhere.
bool IsAsciiSpace(char c);
char ToAsciiUpper(char c);
char ToAsciiLower(char c);

// Compares two NUL-terminated texts without regard to ASCII case, both folded to lower case
// and compared as unsigned bytes: -1, 0 or 1.
int CompareNoCaseAscii(const char* a, const char* b);

} // namespace plx
