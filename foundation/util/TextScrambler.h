#pragma once

#include "foundation/strings/AStr.h"

namespace plx {

// The keyed scrambler of stored passwords and protected scripts. It is obfuscation kept for
// file compatibility, not encryption: each byte is XORed with the upper-case hexadecimal MD5
// of the key (character i mod 32), then the result is Base64-encoded.

// out receives the scrambled text of plain (up to its first NUL); returns out's text.
const char* ScrambleText(const char* plain, const char* key, CAStr& out);
// The inverse; a wrong key gives other bytes, not an error. Returns out's text.
const char* UnscrambleText(const char* text, const char* key, CAStr& out);

} // namespace plx
