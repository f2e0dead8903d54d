/*
 * Helpers for the X11 tests. Each TestWindow opens its own display connection, maps a 300x200
 * window and waits until it is viewable; its destructor destroys the window and closes that
 * connection. The free functions read or write server state on a fresh DisplayConnection per call.
 * WaitUntil polls conditions that depend on the server or a window manager catching up.
 */
#include "tests/foundation/x11/TestWindow.h"

#include "platform/x11/DisplayConnection.h"
#include "platform/x11/WindowActivation.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <thread>

namespace foundation_test {

TestWindow::TestWindow(int x, int y, const char* title) : display_(XOpenDisplay(nullptr)), window_(0) {
    if (display_ == nullptr) {
        throw std::runtime_error("no X display");
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y, 300, 200, 1,
                                  BlackPixel(display_, screen), WhitePixel(display_, screen));
    XStoreName(display_, window_, title);
    XMapWindow(display_, window_);
    // XSync sends the create, name and map requests before the wait polls IsShown on the same
    // connection.
    XSync(display_, False);
    WaitUntil([this] { return IsShown(); });
}

TestWindow::~TestWindow() {
    // The window is destroyed before its connection closes, since this connection is the only one
    // that reaches it.
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool TestWindow::IsShown() const {
    XWindowAttributes attributes;
    // A failed attribute query counts as not shown; IsViewable also requires every ancestor to be
    // mapped.
    return XGetWindowAttributes(display_, window_, &attributes) != 0 && attributes.map_state == IsViewable;
}

void TestWindow::Minimize() const {
    XIconifyWindow(display_, window_, DefaultScreen(display_));
    XSync(display_, False);
}

void TestWindow::Hide() const {
    XUnmapWindow(display_, window_);
    XSync(display_, False);
}

void TestWindow::Raise() const {
    XRaiseWindow(display_, window_);
    XSync(display_, False);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // At the deadline the condition is tried once more, so a change that lands during the
            // last sleep still counts.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

unsigned long ForegroundWindow() {
    const platform::x11::DisplayConnection connection;
    return platform::x11::GetForegroundWindow(connection.Get());
}

void NameActiveWindow(unsigned long window) {
    const platform::x11::DisplayConnection connection;
    Display* display = connection.Get();
    const Window value = window;
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display, False);
}

bool IsStackedAbove(unsigned long upper, unsigned long lower) {
    const platform::x11::DisplayConnection connection;
    Display* display = connection.Get();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int upperAt = -1;
    int lowerAt = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == upper) {
            upperAt = static_cast<int>(i);
        }
        if (children[i] == lower) {
            lowerAt = static_cast<int>(i);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    // Only direct children of the root are found. For children [lower, other, upper], lowerAt is 0
    // and upperAt is 2, giving true; if either window is missing from the list, the result is
    // false.
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

} // namespace foundation_test
