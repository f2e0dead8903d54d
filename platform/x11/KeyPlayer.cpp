#include "platform/x11/KeyPlayer.h"

#include "platform/x11/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace platform::x11 {

namespace {

bool HasXTest(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == True;
}

} // namespace

KeyPlayer::KeyPlayer() {
    if (!display_.IsOpen() || !HasXTest(display_.Get())) {
        return;
    }
    keyboard_.emplace(display_.Get());
    ready_ = keyboard_->IsLoaded();
}

int KeyPlayer::VkKeyScan(char32_t character) const {
    return ready_ ? keyboard_->VkKeyScan(character) : -1;
}

CharacterKeys KeyPlayer::KeysOf(char32_t character) const {
    return ready_ ? keyboard_->KeysOf(character) : CharacterKeys{};
}

void KeyPlayer::SendKey(uint16_t vk, bool keyUp) {
    if (!ready_) {
        return;
    }
    const unsigned keycode = keyboard_->KeycodeOfVirtualKey(vk);
    if (keycode != 0) {
        XTestFakeKeyEvent(display_.Get(), keycode, keyUp ? False : True, CurrentTime);
    }
}

void KeyPlayer::SendMouseButton(uint16_t vk, bool up) {
    // X numbers the middle button 2 and the right one 3.
    unsigned button = 0;
    switch (vk) {
    case VK_LBUTTON:
        button = 1;
        break;
    case VK_MBUTTON:
        button = 2;
        break;
    case VK_RBUTTON:
        button = 3;
        break;
    default:
        return;
    }
    if (ready_) {
        XTestFakeButtonEvent(display_.Get(), button, up ? False : True, CurrentTime);
    }
}

bool KeyPlayer::IsCapsLockOn() const {
    if (!ready_) {
        return false;
    }
    const Atom capsLock = XInternAtom(display_.Get(), "Caps Lock", False);
    int index = -1;
    Bool on = False;
    // The indicator is looked up by name: its index differs between keyboard descriptions.
    return XkbGetNamedIndicator(display_.Get(), capsLock, &index, &on, nullptr, nullptr) == True &&
           on == True;
}

void KeyPlayer::Flush() {
    if (ready_) {
        XSync(display_.Get(), False);
    }
}

} // namespace platform::x11
