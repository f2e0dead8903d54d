#include "platform/x11/ErrorTrap.h"

#include <X11/Xlib.h>

namespace platform::x11 {

namespace {

// The state of the one active trap, guarded by gTrapMutex (held for the trap's lifetime).
std::mutex gTrapMutex;
Display* gTrappedDisplay = nullptr;
bool gTrappedError = false;
XErrorHandler gPreviousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    if (display == gTrappedDisplay) {
        gTrappedError = true;
        return 0;
    }
    return gPreviousHandler != nullptr ? gPreviousHandler(display, error) : 0;
}

} // namespace

ErrorTrap::ErrorTrap(Display* display) : lock_(gTrapMutex), display_(display) {
    // Errors of earlier requests belong to whoever made them, not to this trap.
    XSync(display_, False);
    gTrappedDisplay = display_;
    gTrappedError = false;
    gPreviousHandler = XSetErrorHandler(OnXError);
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(gPreviousHandler);
    gTrappedDisplay = nullptr;
    gPreviousHandler = nullptr;
}

bool ErrorTrap::HadError() {
    XSync(display_, False);
    return gTrappedError;
}

} // namespace platform::x11
