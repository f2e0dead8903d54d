#include "connector/keys/X11KeyOutput.h"

#include "platform/text/AnsiText.h"

#include <string_view>

int CX11KeyOutput::VkKeyScan(uint8_t character) {
    const char byte = static_cast<char>(character);
    const std::u16string text = platform::AnsiToUtf16(std::string_view(&byte, 1));
    // A lead byte of a double-byte code page alone is no character.
    if (text.size() != 1 || text[0] == u'\uFFFD') {
        return -1;
    }
    return player_.VkKeyScan(text[0]);
}

void CX11KeyOutput::SendKeyEvent(uint16_t virtualKey, bool keyUp) {
    player_.SendKey(virtualKey, keyUp);
}

void CX11KeyOutput::Flush() {
    player_.Flush();
}
