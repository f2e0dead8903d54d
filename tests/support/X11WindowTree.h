#pragma once

#include <X11/Xlib.h>

#include <string>

namespace testing_support {

// The first window named `name` (WM_NAME) at or below `from`, depth first, managed or not;
// 0 for none.
Window FindWindowNamed(Display* display, Window from, const std::string& name);

// The icon a tray host's window embeds: the innermost viewable child with a size, following
// the first such child at each level; 0 when nothing is embedded.
Window EmbeddedIconOf(Display* display, Window host);

struct ScreenPoint {
    int x;
    int y;
};
// The centre of a window in screen coordinates.
ScreenPoint ScreenCentreOf(Display* display, Window window);

struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};
// Where a window is on the screen, its border left out.
ScreenRect ScreenRectOf(Display* display, Window window);

// Whether `window` shows whole: it lies wholly inside each window that holds it, up to the root,
// which is the screen; a parent clips what it holds.
bool ShowsWhole(Display* display, Window window);

// The iconify button openbox draws in the title bar of the client window, 0 when there is none.
Window IconifyButtonOf(Display* display, Window client);
// The close button of that title bar, 0 when there is none.
Window CloseButtonOf(Display* display, Window client);
// The label of that title bar, where openbox draws the window's title: the widest window in the bar
// that is no button; 0 when there is none.
Window TitleLabelOf(Display* display, Window client);

} // namespace testing_support
