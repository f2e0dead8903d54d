#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Composes one line of the trace log, "\n" included:
// time stamp, a blank, the type's tag, the code field and the data part.
// The data part is a hex dump capped at 1362 bytes (then "..."), a copied text capped at
// 4086 bytes and ending at a NUL, or with length -1 the whole NUL-terminated text.
std::string ComposeTraceLine(std::string_view timeStamp, int32_t type, int32_t code, const char* text,
                             int32_t length, bool hexDump);
