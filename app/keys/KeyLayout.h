#pragma once

#include <cstdint>

// The keyboard layout as typing sees it: which key and presses give a character.
class IKeyLayout {
public:
    virtual ~IKeyLayout() = default;

    // Like Windows' VkKeyScanA for one byte of the ANSI code page: the virtual-key code in the low
    // byte, the presses in the high byte (platform/x11/VirtualKeys.h: shift, ctrl, alt, AltGr),
    // -1 when no key types it.
    virtual int VkKeyScan(uint8_t character) const = 0;
};
