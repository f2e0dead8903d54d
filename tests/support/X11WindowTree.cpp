#include "tests/support/X11WindowTree.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace testing_support {
namespace {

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
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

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

} // namespace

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
    return current == host ? 0 : current;
}

Window IconifyButtonOf(Display* display, Window client) {
    // openbox puts the client into its frame, whose title bar holds the buttons of the default
    // layout "NLIMC": the window icon and the label, then iconify, maximise and close at the right
    // end. Iconify is the third square button from the right.
    const Window frame = ParentOf(display, client);
    for (const Window bar : frame == 0 ? std::vector<Window>{} : ChildrenOf(display, frame)) {
        std::vector<std::pair<int, Window>> buttons;
        for (const Window child : ChildrenOf(display, bar)) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, child, &attributes) != 0 &&
                attributes.map_state == IsViewable && attributes.width == attributes.height &&
                attributes.width >= 8) {
                buttons.emplace_back(attributes.x, child);
            }
        }
        if (buttons.size() >= 3) {
            std::sort(buttons.begin(), buttons.end());
            return buttons[buttons.size() - 3].second;
        }
    }
    return 0;
}

} // namespace testing_support
