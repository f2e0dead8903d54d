#pragma once

namespace platform::x11 {

// How one character is typed: its key, after a dead key when the layout has the character only
// through one. Both are VkKeyScan values (the virtual-key code in the low byte, the presses in
// the high byte: VirtualKeys.h); key is -1 when the layout cannot type the character, deadKey -1
// when the key alone types it.
struct CharacterKeys {
    int deadKey = -1;
    int key = -1;

    bool IsTypable() const { return key != -1; }
    bool operator==(const CharacterKeys&) const = default;
};

} // namespace platform::x11
