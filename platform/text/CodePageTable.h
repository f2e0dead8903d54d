#pragma once

#include <cstdint>
#include <optional>

// The Windows code page numbers we convert, with the iconv charset behind each.
namespace platform {

struct CodePageInfo {
    uint32_t number;
    const char* iconvName; // nullptr: converted by a table of our own
    int maxCharSize;       // bytes per character at most
};

// Resolves the pseudo code pages (0 and 3: the ANSI code page, 1: the OEM code page 437) and
// looks the number up; nullptr when it is unknown.
const CodePageInfo* FindCodePage(uint32_t codePage);

} // namespace platform
