/*
 * Builds one log line from fixed fields in order: the time stamp, a blank, the type tag, the code
 * field, then either a hex dump or a copy of the text. ComposeTraceLine joins the fields that each
 * helper returns and ends the line with a newline.
 */
#include "connector/trace/TraceLine.h"

#include "connector/trace/TraceTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The data part of a line never exceeds what one 4096-byte line buffer held: 4086 characters
// of text or of hex dump (three characters per byte), then room for "..." and the terminator.
constexpr size_t kDataLimit = 4086;

// Each tag is eight characters wide so the code fields line up, and unknown types get "Unknown ".
std::string_view TagOf(int32_t type) {
    switch (type) {
    case eTraceError:
        return "Error   ";
    case eTraceInfo:
        return "Info    ";
    case eTraceDevError:
        return "DevError";
    case eTraceDevInfo:
        return "DevInfo ";
    default:
        return "Unknown ";
    }
}

// Code 0 gives blanks as wide as "(xxxxxxxx): ", so the data starts in the same column. Negative
// codes print as their bit pattern: -1 gives "(ffffffff): ".
std::string CodeField(int32_t code) {
    if (code == 0) {
        return "          : ";
    }
    char field[16];
    std::snprintf(field, sizeof field, "(%08x): ", static_cast<uint32_t>(code));
    return field;
}

std::string HexDump(const char* text, int32_t length) {
    const size_t count = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    std::string dump;
    size_t dumped = 0;
    // Stops once the dump reaches 4086 characters. 1362 bytes at three characters each fill
    // exactly that, and "..." is added only if bytes were left over.
    for (; dumped < count && dump.size() < kDataLimit; ++dumped) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", static_cast<unsigned char>(text[dumped]));
        dump += hex;
    }
    if (dumped < count) {
        dump += "...";
    }
    return dump;
}

// With length -1 the whole NUL-terminated text is taken, uncapped. Otherwise the text ends at its
// first NUL or after min(length, 4086) bytes.
std::string_view CopiedText(const char* text, int32_t length) {
    if (length < 0) {
        return text;
    }
    const size_t limit = std::min(static_cast<size_t>(length), kDataLimit);
    return {text, strnlen(text, limit)};
}

} // namespace

std::string ComposeTraceLine(std::string_view timeStamp, int32_t type, int32_t code, const char* text,
                             int32_t length, bool hexDump) {
    // A null text becomes an empty data part instead of being read.
    if (text == nullptr) {
        text = "";
        length = 0;
    }
    std::string line;
    line.reserve(timeStamp.size() + 32 + (length > 0 ? static_cast<size_t>(length) : 64));
    line += timeStamp;
    line += ' ';
    line += TagOf(type);
    line += CodeField(code);
    if (hexDump) {
        line += HexDump(text, length);
    } else {
        line += CopiedText(text, length);
    }
    line += '\n';
    return line;
}
