#include "platform/x11/AnsiKeys.h"

#include "platform/text/AnsiText.h"
#include "platform/x11/KeyPlayer.h"

#include <cstdio>
#include <string_view>

namespace platform::x11 {

CharacterKeys AnsiKeys::Of(uint8_t byte) const {
    std::optional<CharacterKeys>& known = keys_[byte];
    if (!known) {
        const char ansi = static_cast<char>(byte);
        const std::u16string text = AnsiToUtf16(std::string_view(&ansi, 1));
        // A lead byte of a double-byte code page alone is no character.
        const bool isCharacter = text.size() == 1 && text[0] != u'\uFFFD';
        known = isCharacter ? player_.KeysOf(text[0]) : CharacterKeys{};
        if (!known->IsTypable()) {
            leftOut_ += ansi;
        }
    }
    return *known;
}

std::string DescribeLeftOut(const std::string& leftOut) {
    std::string line = "no key in the keyboard layout for:";
    for (const char byte : leftOut) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(byte));
        line += ' ';
        // Control bytes go by their code alone.
        if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) {
            line.append(1, byte).append(" (").append(code).append(")");
        } else {
            line += code;
        }
    }
    return line;
}

} // namespace platform::x11
