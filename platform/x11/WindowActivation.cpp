#include "platform/x11/WindowActivation.h"

#include "platform/x11/ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace platform::x11 {

namespace {

// _NET_ACTIVE_WINDOW's source indication for a pager: the window manager obeys it without
// applying focus-stealing prevention meant for applications.
constexpr long kSourcePager = 2;
constexpr long kStateRemove = 0;

// The window property as one window id, or 0 when it is missing.
Window ReadWindowProperty(Display* display, Window owner, const char* name) {
    const Atom property = XInternAtom(display, name, True);
    if (property == None) {
        return 0;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    Window value = 0;
    if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        value = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

// An EWMH window manager runs when the root names a check window that names itself.
bool HasEwmhWindowManager(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window check = ReadWindowProperty(display, root, "_NET_SUPPORTING_WM_CHECK");
    return check != 0 && ReadWindowProperty(display, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

// The child of the root that contains window (window itself when it is top-level).
Window TopLevelOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    while (window != 0 && window != root) {
        Window windowRoot = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &windowRoot, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
    return 0;
}

// Mapped with every ancestor mapped: not minimised, hidden or withdrawn.
bool IsShown(Display* display, Window window) {
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && !trap.HadError() &&
           attributes.map_state == IsViewable;
}

void SendRootMessage(Display* display, Window window, const char* type, long data0, long data1, long data2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = data0;
    event.xclient.data.l[1] = data1;
    event.xclient.data.l[2] = data2;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

} // namespace

WindowId GetForegroundWindow(Display* display) {
    ErrorTrap trap(display);
    if (HasEwmhWindowManager(display)) {
        return ReadWindowProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
    }
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus == None || focus == PointerRoot) {
        return 0;
    }
    // The focus may sit on a child (toolkits focus an inner window), so report its top level.
    return TopLevelOf(display, focus);
}

// The window manager updates _NET_ACTIVE_WINDOW only once it has handled the focus change, so
// right after a window was minimised or hidden the property can still name it: only a shown
// window counts.
bool IsForegroundWindow(Display* display, WindowId window) {
    return GetForegroundWindow(display) == window && IsShown(display, window);
}

// Windows that are gone (or never were) are left alone: their errors end in the trap.
void ActivateWindow(Display* display, WindowId window) {
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || trap.HadError()) {
        return;
    }
    XMapRaised(display, window);
    if (HasEwmhWindowManager(display)) {
        const long hidden = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_HIDDEN", False));
        SendRootMessage(display, window, "_NET_WM_STATE", kStateRemove, hidden, 0);
        SendRootMessage(display, window, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime, 0);
    } else {
        // Without a window manager the window is mapped at once, so the focus can be set now.
        XSync(display, False);
        if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable) {
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
    }
    XRaiseWindow(display, window);
    XSync(display, False);
}

void MinimizeWindow(Display* display, WindowId window) {
    ErrorTrap trap(display);
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
}

bool WaitForForegroundWindow(Display* display, WindowId window, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (IsForegroundWindow(display, window)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace platform::x11
