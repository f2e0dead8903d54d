#pragma once

#include "platform/x11/CharacterKeys.h"

#include <cstdint>

// The keyboard layout as typing sees it: which keys and presses give a character.
class IKeyLayout {
public:
    virtual ~IKeyLayout() = default;

    // The keys of one byte of the ANSI code page. Each is like Windows' VkKeyScanA: the
    // virtual-key code in the low byte, the presses in the high byte (platform/x11/VirtualKeys.h:
    // shift, ctrl, alt, AltGr); a dead key comes first where the layout has the character only
    // through one; the key is -1 when no key types it.
    virtual platform::x11::CharacterKeys KeysOf(uint8_t character) const = 0;
};
