#include "app/keys/PlayerKeyLayout.h"

#include "platform/text/AnsiText.h"
#include "platform/x11/KeyPlayer.h"

#include <string>
#include <string_view>

int CPlayerKeyLayout::VkKeyScan(uint8_t character) const {
    const char byte = static_cast<char>(character);
    const std::u16string text = platform::AnsiToUtf16(std::string_view(&byte, 1));
    // A lead byte of a double-byte code page alone is no character.
    if (text.size() != 1 || text[0] == u'\uFFFD') {
        return -1;
    }
    return player_.VkKeyScan(text[0]);
}
