#pragma once

#include <chrono>

struct _XDisplay;

namespace platform::x11 {

// An X11 window id (Xlib's Window).
using WindowId = unsigned long;

// The top-level window that has the keyboard: the window manager's _NET_ACTIVE_WINDOW when
// an EWMH window manager runs, else the top-level window holding the input focus; 0 for none.
WindowId GetForegroundWindow(_XDisplay* display);

// Whether window is the foreground window and shown (not minimised, hidden or withdrawn).
bool IsForegroundWindow(_XDisplay* display, WindowId window);

// Restores the window from minimised or hidden, raises it and asks for the keyboard: through
// the window manager (_NET_ACTIVE_WINDOW, as a pager would) when one runs, else directly.
// The window manager acts asynchronously; WaitForForegroundWindow sees the outcome.
void ActivateWindow(_XDisplay* display, WindowId window);

// Minimises (iconifies) the window.
void MinimizeWindow(_XDisplay* display, WindowId window);

// Whether window became the foreground window, shown, within timeout.
bool WaitForForegroundWindow(_XDisplay* display, WindowId window, std::chrono::milliseconds timeout);

} // namespace platform::x11
