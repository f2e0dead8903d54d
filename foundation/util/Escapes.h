#pragma once

#include "foundation/strings/AStr.h"

namespace plx {

// Decodes one escape of a key sequence. With bHasBackslash text starts with the backslash,
// otherwise with the escape letter. Octal values start with 0 ("\0101" is "A"), "\a" is the
// bell. Digits are read only within length and stop at a NUL. Writes the decoded byte (0 for
// an unlisted letter) to out and returns the characters consumed, the backslash included.
int ParseEscapeSequence(const char* text, int length, char* out, bool bHasBackslash);

// Undoes the connector's escaping of packet data in place: backslash-0 becomes a NUL byte and
// a doubled backslash one backslash; any other backslash stays.
void UnescapeNulAndBackslash(CAStr& text);

} // namespace plx
