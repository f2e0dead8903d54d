#include "tests/support/X11WindowTree.h"

#include <X11/Xutil.h>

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

} // namespace testing_support
