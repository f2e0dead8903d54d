#pragma once

#include "platform/x11/CharacterKeys.h"

#include <cstdint>

// Where the connector's typing goes: the keyboard layout that turns characters into keys, and
// the keyboard that presses them. The X11 keyboard in use; tests give a keyboard of their own.
class IKeyOutput {
public:
    virtual ~IKeyOutput() = default;

    // The keys of one 8-bit character of the ANSI code page, each like Windows' VkKeyScanA: the
    // virtual-key code in the low byte and the presses it needs in the high byte
    // (platform/x11/VirtualKeys.h); a dead key first where the layout needs one; the key is -1
    // when the layout has none for the character.
    virtual platform::x11::CharacterKeys KeysOf(uint8_t character) = 0;
    // Presses (keyUp false) or releases a key.
    virtual void SendKeyEvent(uint16_t virtualKey, bool keyUp) = 0;
    // Delivers what was sent so far, before a pause.
    virtual void Flush() = 0;
};
