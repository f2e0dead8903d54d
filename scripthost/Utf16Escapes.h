#pragma once

#include "foundation/strings/WStr.h"

#include <cstddef>

// The escaped form in which text with NUL characters crosses the narrow (NUL-terminated) side of the
// program: each U+0000 becomes a backslash and the digit zero, each backslash is doubled.
void EscapeNulAndBackslash(plx::CWStr& out, const char16_t* characters, size_t length);

// Undoes EscapeNulAndBackslash in place. A backslash before anything else, and a backslash in the
// last position, stay as they are.
void UnescapeNulAndBackslash(plx::CWStr& text);
