/*
 * Turns an HRESULT into display text: the system's message for the code with CR and LF removed,
 * or, when there is none, a fixed prefix with eight hex digits. Either text is converted from ANSI
 * to UTF-16.
 */
#include "connector/control/ErrorText.h"

#include "platform/errors/SystemMessage.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cstdio>

std::u16string ErrorText(int32_t hr) {
    const uint32_t code = static_cast<uint32_t>(hr);
    if (const auto message = platform::SystemMessageText(code)) {
        std::string line(*message);
        // Messages are shown in one line.
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }),
                   line.end());
        return platform::AnsiToUtf16(line);
    }
    char text[40];
    // Example: -1 prints FFFFFFFF; the 40-byte buffer holds the 20-character prefix, 8 digits and
    // the terminator.
    std::snprintf(text, sizeof text, "Unknown Error Code: %08X", code);
    return platform::AnsiToUtf16(text);
}
