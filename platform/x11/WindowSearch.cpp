#include "platform/x11/WindowSearch.h"

#include "platform/text/AnsiText.h"
#include "platform/x11/ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform::x11 {

namespace {

// A property of 32-bit items (windows, cardinals) as a list; empty when missing.
std::vector<unsigned long> ReadListProperty(Display* display, Window owner, const char* name, Atom type) {
    std::vector<unsigned long> items;
    const Atom property = XInternAtom(display, name, True);
    if (property == None) {
        return items;
    }
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, owner, property, 0, 65536, False, type, &actualType, &format, &count,
                           &remaining, &data) == Success &&
        actualType == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

// The top-level windows, the topmost first.
std::vector<Window> TopLevelWindows(Display* display) {
    const Window root = DefaultRootWindow(display);
    // Both lists of the window manager run from the bottom of the stack to its top.
    std::vector<unsigned long> windows =
        ReadListProperty(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (windows.empty()) {
        windows = ReadListProperty(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
    }
    if (windows.empty()) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 && children != nullptr) {
            windows.assign(children, children + count);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return {windows.rbegin(), windows.rend()};
}

bool IsMappedAndViewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The window's title in the ANSI code page, empty when it has none.
std::string TitleOf(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string utf8Title;
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == utf8 && format == 8 && data != nullptr) {
        utf8Title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (utf8Title.empty()) {
        XTextProperty name{};
        if (XGetWMName(display, window, &name) != 0 && name.value != nullptr) {
            char** list = nullptr;
            int items = 0;
            if (Xutf8TextPropertyToTextList(display, &name, &list, &items) >= Success && list != nullptr) {
                if (items > 0) {
                    utf8Title = list[0];
                }
                XFreeStringList(list);
            }
            XFree(name.value);
        }
    }
    return Utf8ToAnsi(utf8Title);
}

} // namespace

WindowId FindWindowByTitle(Display* display, std::string_view part) {
    if (part.empty()) {
        return 0;
    }
    // Windows may go away while they are looked at.
    ErrorTrap trap(display);
    for (const Window window : TopLevelWindows(display)) {
        if (!IsMappedAndViewable(display, window)) {
            continue;
        }
        const std::string title = TitleOf(display, window);
        if (!title.empty() && title.find(part) != std::string::npos) {
            return window;
        }
    }
    return 0;
}

WindowId GetFocusWindow(Display* display) {
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    return focus == None || focus == PointerRoot ? 0 : focus;
}

bool IsOwnWindowInFront(Display* display) {
    const WindowId foreground = GetForegroundWindow(display);
    if (foreground == 0) {
        return false;
    }
    ErrorTrap trap(display);
    const std::vector<unsigned long> pid = ReadListProperty(display, foreground, "_NET_WM_PID", XA_CARDINAL);
    return !pid.empty() && pid.front() == static_cast<unsigned long>(getpid());
}

} // namespace platform::x11
