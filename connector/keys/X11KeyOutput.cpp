/*
 * Forwards key presses, releases and flushes to the X11 key player.
 */
#include "connector/keys/X11KeyOutput.h"

void CX11KeyOutput::SendKeyEvent(uint16_t virtualKey, bool keyUp) {
    player_.SendKey(virtualKey, keyUp);
}

void CX11KeyOutput::Flush() {
    player_.Flush();
}
