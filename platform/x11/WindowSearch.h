#pragma once

#include "platform/x11/WindowActivation.h"

#include <string_view>

struct _XDisplay;

namespace platform::x11 {

// The first shown top-level window whose title contains part (ANSI code page, compared
// byte by byte, case-sensitive), the topmost first: the window manager's client list when one
// runs, else the children of the root. Titles are _NET_WM_NAME, else WM_NAME. An empty part and
// an empty title match nothing; 0 when no window matches.
WindowId FindWindowByTitle(_XDisplay* display, std::string_view part);

// The window that holds the keyboard focus, 0 when none does.
WindowId GetFocusWindow(_XDisplay* display);

// Whether the foreground window belongs to this process (its _NET_WM_PID).
bool IsOwnWindowInFront(_XDisplay* display);

} // namespace platform::x11
