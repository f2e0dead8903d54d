/*
 * Rings the X server bell at a given pitch and length over a short-lived display connection, then
 * puts back the previous bell settings. After that it blocks for the bell's duration. Each failure
 * sets the platform last error and returns false.
 */
#include "scripthost/SystemBell.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/ErrorTrap.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kLowestPitch = 37;
constexpr int kHighestPitch = 32767;
// The X protocol carries the bell's duration as a 16-bit signed number.
constexpr int kLongestBell = 32767;

bool RingBell(_XDisplay* display, int frequency, int duration) {
    platform::x11::ErrorTrap trap(display);
    // The current pitch and duration are read first so the change can be undone right after the
    // ring.
    XKeyboardState keyboard{};
    XGetKeyboardControl(display, &keyboard);
    XKeyboardControl bell{};
    bell.bell_pitch = frequency;
    bell.bell_duration = std::min(duration, kLongestBell);
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &bell);
    XBell(display, 0);
    bell.bell_pitch = static_cast<int>(keyboard.bell_pitch);
    bell.bell_duration = static_cast<int>(keyboard.bell_duration);
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &bell);
    // The trap gathers X errors raised by these requests, and any such error turns into a false
    // result.
    return !trap.HadError();
}

} // namespace

bool SoundSystemBell(int frequency, int duration) {
    if (frequency < kLowestPitch || frequency > kHighestPitch) {
        platform::SetLastError(platform::ERROR_INVALID_PARAMETER);
        return false;
    }
    const int milliseconds = std::max(0, duration);
    {
        platform::x11::DisplayConnection display;
        if (!display.IsOpen()) {
            platform::SetLastError(platform::ERROR_NOT_READY);
            return false;
        }
        if (!RingBell(display.Get(), frequency, milliseconds)) {
            platform::SetLastError(platform::ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    // The connection closes before the wait: a 300 ms bell rings, then the thread sleeps 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}
