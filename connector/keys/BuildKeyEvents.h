#pragma once

#include "connector/keys/KeyEventRecord.h"
#include "connector/keys/KeyOutput.h"

#include <cstddef>
#include <span>
#include <string_view>

// Records of one character at most: a dead key and the key, each with three modifiers down and
// up and itself down and up, then a pause. (Layouts never ask for Ctrl or Alt together with AltGr.)
inline constexpr size_t kMaxRecordsPerCharacter = 17;

// Room for the records of a text of `length` bytes, whatever its characters need.
constexpr size_t KeyEventCapacity(size_t length) {
    return kMaxRecordsPerCharacter * length + 16;
}

// Turns 8-bit text into key events: with `escapes`, backslash escapes give keys (\1-\6 and \v
// key escapes, \n and \r Enter, \r\n one Enter, character escapes their character); every
// character is pressed with the modifiers that the layout asks for, after its dead key where the
// layout has the character only through one, followed by a pause marker when `pauses` is set. A character is
// written only when all of its records fit, and one without a key gives none. Returns the number of records
// written.
size_t BuildKeyEvents(std::string_view text, std::span<KeyEventRecord> records, bool escapes, bool pauses,
                      IKeyOutput& keyboard);
