#pragma once

#include <string>
#include <string_view>

// The escapes that let a host's text carry NUL bytes (IVarnex::EscapeZeroBytes): a NUL byte
// travels as a backslash and the digit 0.

// For Read: every NUL becomes backslash and "0"; every other byte, a backslash included, stays.
std::string EscapeNulBytes(std::string_view bytes);

// For Write, in place and left to right: backslash and "0" become a NUL, two backslashes one
// backslash; a backslash before any other byte, or at the end, stays as it is.
void UndoWriteEscapes(std::string& bytes);
