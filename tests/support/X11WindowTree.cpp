/*
 * Answers questions that tests ask about a live X11 window tree: finding windows by name or by
 * shape, and where and how fully they show on screen. The public queries lean on small Xlib
 * wrappers in the anonymous namespace that turn a failed request into 0 or an empty list, so a
 * window that vanishes mid-walk gives an empty result. The title-bar queries share one path: the
 * client's parent is taken as its frame, and the frame child that holds square buttons is taken as
 * the bar. The bar's children are then sorted or filtered by shape.
 */
#include "tests/support/X11WindowTree.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace testing_support {
namespace {

// Returns a copy of the WM_NAME text and frees the Xlib buffer at once; empty when XFetchName
// fails or the window has no name.
std::string WindowName(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return {};
    }
    std::string result = name;
    XFree(name);
    return result;
}

// The window's children, bottom first; none when it has gone meanwhile.
std::vector<Window> ChildrenOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return {};
    }
    std::vector<Window> result(children, children + count);
    // With no children Xlib may hand back null, which must not go to XFree.
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

// Returns the window's parent, or 0 when the query fails; callers cannot tell that from a window
// with no parent.
Window ParentOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

// A tray's icon is mapped and larger than the few-pixel frames hosts keep around it.
bool IsShownWithASize(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
           attributes.width > 4 && attributes.height > 4;
}

// Passes a viewable window with equal sides of at least 8: 16 by 16 passes, while 16 by 15 and 6
// by 6 do not.
bool IsSquareButton(const XWindowAttributes& attributes) {
    return attributes.map_state == IsViewable && attributes.width == attributes.height &&
           attributes.width >= 8;
}

// The title bar of the client window's frame: the frame's child that holds square buttons; 0 for
// none.
Window TitleBarOf(Display* display, Window client) {
    const Window frame = ParentOf(display, client);
    // A failed parent lookup gives 0, which is skipped rather than queried.
    for (const Window bar : frame == 0 ? std::vector<Window>{} : ChildrenOf(display, frame)) {
        for (const Window child : ChildrenOf(display, bar)) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, child, &attributes) != 0 && IsSquareButton(attributes)) {
                return bar;
            }
        }
    }
    return 0;
}

// The square buttons openbox draws in the title bar of the client window's frame, left to right.
// The default layout "NLIMC" gives the window icon and the label, then iconify, maximise and close
// at the right end, each only where the window allows it: close always ends the row.
std::vector<Window> TitleBarButtonsOf(Display* display, Window client) {
    const Window bar = TitleBarOf(display, client);
    std::vector<std::pair<int, Window>> buttons;
    for (const Window child : bar == 0 ? std::vector<Window>{} : ChildrenOf(display, bar)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, child, &attributes) != 0 && IsSquareButton(attributes)) {
            buttons.emplace_back(attributes.x, child);
        }
    }
    // Pairs sort on x first, so buttons at x 40, 4 and 22 come out as 4, 22, 40; equal x falls
    // back to window id.
    std::sort(buttons.begin(), buttons.end());
    std::vector<Window> result;
    for (const auto& button : buttons) {
        result.push_back(button.second);
    }
    return result;
}

} // namespace

// Tests the window itself before its children, then recurses into each child bottom first and
// returns the first hit, so later siblings are never searched.
Window FindWindowNamed(Display* display, Window from, const std::string& name) {
    if (WindowName(display, from) == name) {
        return from;
    }
    for (Window child : ChildrenOf(display, from)) {
        if (const Window found = FindWindowNamed(display, child, name); found != 0) {
            return found;
        }
    }
    return 0;
}

Window EmbeddedIconOf(Display* display, Window host) {
    Window current = host;
    // Each round moves one level down into the first viewable child larger than 4 by 4, and stops
    // when a level has none.
    for (bool descended = true; descended;) {
        descended = false;
        for (Window child : ChildrenOf(display, current)) {
            if (IsShownWithASize(display, child)) {
                current = child;
                descended = true;
                break;
            }
        }
    }
    // Staying on the host means no such child was found.
    return current == host ? 0 : current;
}

ScreenRect ScreenRectOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    // A failed request leaves the zeroed attributes, giving a 0 by 0 rect.
    XGetWindowAttributes(display, window, &attributes);
    ScreenRect rect{0, 0, attributes.width, attributes.height};
    Window child = 0;
    // Translating the origin inside the border to the root gives the screen position of the inner
    // area.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
    return rect;
}

ScreenPoint ScreenCentreOf(Display* display, Window window) {
    const ScreenRect rect = ScreenRectOf(display, window);
    // Uses integer halves: x 100 and width 51 give a centre x of 125.
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

bool ShowsWhole(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    // Walks upward one parent at a time; any failed request or missing parent before the root
    // counts as not whole.
    for (Window inner = window; inner != root;) {
        const Window outer = ParentOf(display, inner);
        XWindowAttributes held{};
        XWindowAttributes holder{};
        if (outer == 0 || XGetWindowAttributes(display, inner, &held) == 0 ||
            XGetWindowAttributes(display, outer, &holder) == 0) {
            return false;
        }
        // x and y reach the outer edge of the border, so a window at x 10 with width 100 and
        // border 1 reaches 112 and needs a holder at least 112 wide.
        const int border = 2 * held.border_width;
        if (held.x < 0 || held.y < 0 || held.x + held.width + border > holder.width ||
            held.y + held.height + border > holder.height) {
            return false;
        }
        inner = outer;
    }
    return true;
}

Window IconifyButtonOf(Display* display, Window client) {
    // Iconify is the third square button from the right.
    const std::vector<Window> buttons = TitleBarButtonsOf(display, client);
    return buttons.size() >= 3 ? buttons[buttons.size() - 3] : 0;
}

Window CloseButtonOf(Display* display, Window client) {
    const std::vector<Window> buttons = TitleBarButtonsOf(display, client);
    // Returns the rightmost square button, since the sort leaves them ordered by x.
    return buttons.empty() ? 0 : buttons.back();
}

Window TitleLabelOf(Display* display, Window client) {
    const Window bar = TitleBarOf(display, client);
    Window label = 0;
    int widest = 0;
    for (const Window child : bar == 0 ? std::vector<Window>{} : ChildrenOf(display, bar)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, child, &attributes) != 0 && attributes.map_state == IsViewable &&
            !IsSquareButton(attributes) && attributes.width > widest) {
            widest = attributes.width;
            label = child;
        }
    }
    return label;
}

} // namespace testing_support
