#include "connector/keys/EscapeDecoders.h"

#include "platform/text/EscapeCharacters.h"
#include "platform/x11/VirtualKeys.h"

#include <algorithm>
#include <cctype>

namespace {

// What \v consumes in byte texts: the backslash, the letter and three more.
constexpr size_t kByteTextKeyEscapeLength = 5;

uint16_t ArrowKey(char digit) {
    using namespace platform::x11;
    constexpr uint16_t kKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT};
    return digit >= '1' && digit <= '6' ? kKeys[digit - '1'] : 0;
}

} // namespace

int DecodeEscape(const char* text, size_t length, uint8_t& byte, bool withBackslash) {
    const size_t letterAt = withBackslash ? 1 : 0;
    if (length <= letterAt) {
        return static_cast<int>(letterAt);
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[letterAt])));
    if (const int letterByte = platform::EscapeLetterByte(letter); letterByte >= 0) {
        byte = static_cast<uint8_t>(letterByte);
        return static_cast<int>(letterAt + 1);
    }
    unsigned value = 0;
    int digits = 0;
    if (letter == 'x') {
        digits = platform::ReadEscapeNumber(text, length, letterAt + 1, 16, 2, value);
    } else if (letter == '0') {
        digits = platform::ReadEscapeNumber(text, length, letterAt + 1, 8, 3, value);
    } else {
        return static_cast<int>(letterAt);
    }
    byte = static_cast<uint8_t>(value); // \0777 keeps its low byte
    return static_cast<int>(letterAt) + 1 + digits;
}

int DecodeKeyEscape(const char* text, size_t length, uint16_t& virtualKey, int& used, bool withBackslash) {
    virtualKey = 0;
    const size_t letterAt = withBackslash ? 1 : 0;
    if (length <= letterAt) {
        return 0;
    }
    const char letter = text[letterAt];
    if (const uint16_t arrow = ArrowKey(letter); arrow != 0) {
        virtualKey = arrow;
        used = static_cast<int>(letterAt) + 1;
        return 1;
    }
    if (letter != 'v' && letter != 'V') {
        return 0;
    }
    uint8_t code = 0;
    const size_t bodyAt = letterAt + 1;
    const int bodyLength = DecodeEscape(text + bodyAt, length - std::min(length, bodyAt), code, false);
    if (bodyLength < 1) {
        return 0;
    }
    virtualKey = code;
    used = static_cast<int>(bodyAt) + bodyLength;
    return 1;
}

size_t TranslateEscapes(std::string_view text, std::span<uint8_t> out, bool escapes) {
    size_t written = 0;
    size_t i = 0;
    while (i < text.size() && written < out.size()) {
        const char c = text[i];
        if (!escapes || c != '\\' || i + 1 == text.size()) {
            out[written++] = static_cast<uint8_t>(c);
            ++i;
            continue;
        }
        const char letter = text[i + 1];
        if (ArrowKey(letter) != 0) {
            out[written++] = 0;
            i += 2;
        } else if (letter == 'v' || letter == 'V') {
            out[written++] = 0;
            i += std::min(kByteTextKeyEscapeLength, text.size() - i);
        } else {
            uint8_t byte = 0;
            const int used = DecodeEscape(text.data() + i, text.size() - i, byte, true);
            if (used >= 2) {
                out[written++] = byte;
                i += static_cast<size_t>(used);
            } else {
                ++i; // the letter after the dropped backslash is an ordinary character
            }
        }
    }
    return written;
}
