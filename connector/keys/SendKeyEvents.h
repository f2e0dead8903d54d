#pragma once

#include "connector/keys/KeyOutput.h"

#include <cstdint>
#include <string_view>

// Types 8-bit text (escapes decoded when `escapes` is set) on `keyboard`, pausing `delayMs` after
// every character when it is not 0. Returns when all is typed: the number of key events sent, or
// -1 when the list of events cannot be made.
int32_t SendKeyEvents(std::string_view text, bool escapes, int32_t delayMs, IKeyOutput& keyboard);
