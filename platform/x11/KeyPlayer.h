#pragma once

#include "platform/x11/DisplayConnection.h"
#include "platform/x11/KeyboardMap.h"

#include <cstdint>
#include <optional>

namespace platform::x11 {

// Types virtual keys into whatever window has the keyboard focus, through the XTEST extension,
// as if they came from the keyboard. Each typing thread makes its own player (its own
// connection); the keyboard layout is read when the player is made.
class KeyPlayer {
public:
    KeyPlayer();
    KeyPlayer(const KeyPlayer&) = delete;
    KeyPlayer& operator=(const KeyPlayer&) = delete;

    // False without an X server (no DISPLAY) or without the XTEST extension.
    bool IsReady() const { return ready_; }

    // Windows-like VkKeyScan over the current layout (KeyboardMap::VkKeyScan); -1 when not ready.
    int VkKeyScan(char32_t character) const;

    // The keys that type a character, a dead key first where the layout needs one
    // (KeyboardMap::KeysOf); none when not ready.
    CharacterKeys KeysOf(char32_t character) const;

    // Presses or releases the key of a virtual-key code; a code without a key in the layout does
    // nothing.
    void SendKey(uint16_t vk, bool keyUp);

    // Presses or releases a mouse button, named by its virtual-key code (VK_LBUTTON, VK_RBUTTON,
    // VK_MBUTTON), where the pointer is; any other code does nothing.
    void SendMouseButton(uint16_t vk, bool up);

    // Whether the keyboard's Caps Lock is on; false when not ready. VK_CAPITAL switches it.
    bool IsCapsLockOn() const;

    // Waits until the server has taken in the events sent so far, so that a pause after them really
    // separates them: handed over only, they could wait in the server behind other clients' work
    // and be stamped and delivered together with the events after the pause.
    void Flush();

private:
    DisplayConnection display_;
    std::optional<KeyboardMap> keyboard_;
    bool ready_ = false;
};

} // namespace platform::x11
