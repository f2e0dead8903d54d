#include "foundation/util/BringWindowToFront.h"

#include "platform/x11/DisplayConnection.h"
#include "platform/x11/WindowActivation.h"

#include <chrono>

namespace plx {

namespace {

// How long the window manager gets to act on an activation before the second attempt.
constexpr std::chrono::milliseconds kActivationWait{500};

} // namespace

void BringWindowToFront(unsigned long window) {
    const platform::x11::DisplayConnection connection;
    if (!connection.IsOpen() || window == 0) {
        return;
    }
    auto* display = connection.Get();
    if (platform::x11::IsForegroundWindow(display, window)) {
        return;
    }
    platform::x11::ActivateWindow(display, window);
    if (platform::x11::WaitForForegroundWindow(display, window, kActivationWait)) {
        return;
    }
    platform::x11::MinimizeWindow(display, window);
    platform::x11::ActivateWindow(display, window);
}

} // namespace plx
