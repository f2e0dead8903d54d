#include "platform/x11/KeyPlayer.h"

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

void KeyPlayer::SendKey(uint16_t vk, bool keyUp) {
    if (!ready_) {
        return;
    }
    const unsigned keycode = keyboard_->KeycodeOfVirtualKey(vk);
    if (keycode != 0) {
        XTestFakeKeyEvent(display_.Get(), keycode, keyUp ? False : True, CurrentTime);
    }
}

void KeyPlayer::Flush() {
    if (ready_) {
        XFlush(display_.Get());
    }
}

} // namespace platform::x11
