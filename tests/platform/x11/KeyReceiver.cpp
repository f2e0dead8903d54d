/*
 * Opens its own X connection, maps a plain window, waits for its MapNotify and gives it the input
 * focus, then reads key presses from that connection. WaitForEvent waits by polling the
 * connection's socket until a deadline; the constructor and WaitForPresses each give it a 10
 * second bound. WaitForPresses turns each key press into a keysym and Latin-1 text with
 * XLookupString and skips modifier keys. SetLayout switches the layout by running setxkbmap.
 */
#include "tests/platform/x11/KeyReceiver.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace x11_test {

namespace {

constexpr auto kBound = std::chrono::seconds(10);

// Returns true as soon as an event is queued. Otherwise poll sleeps until the socket has data or
// the remaining time runs out, and the loop checks again, returning false once the deadline passes
// with nothing queued.
bool WaitForEvent(Display* display, std::chrono::steady_clock::time_point until) {
    while (XPending(display) == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // The remaining time is truncated to whole milliseconds, so less than 1 ms left counts as
        // none.
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    return true;
}

} // namespace

KeyReceiver::KeyReceiver() : display_(XOpenDisplay(nullptr)), window_(0) {
    if (display_ == nullptr) {
        ADD_FAILURE() << "no X display";
        return;
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 10, 10, 200, 100, 0, 0,
                                  WhitePixel(display_, screen));
    // StructureNotifyMask is what delivers the MapNotify waited for below.
    XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
    XMapRaised(display_, window_);
    const auto until = std::chrono::steady_clock::now() + kBound;
    XEvent event;
    bool mapped = false;
    // Events arriving before MapNotify are read and dropped.
    while (!mapped && WaitForEvent(display_, until)) {
        XNextEvent(display_, &event);
        mapped = event.type == MapNotify;
    }
    EXPECT_TRUE(mapped) << "the receiving window was not mapped";
    // The focus is set only after mapping, because X refuses the focus to a window that is not
    // viewable.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
}

KeyReceiver::~KeyReceiver() {
    if (display_ != nullptr) {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
}

std::vector<KeyReceiver::Press> KeyReceiver::WaitForPresses(size_t count) {
    std::vector<Press> presses;
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (display_ != nullptr && presses.size() < count && WaitForEvent(display_, until)) {
        XEvent event;
        XNextEvent(display_, &event);
        // A layout switch by setxkbmap arrives as MappingNotify. Refreshing Xlib's copy of the
        // mapping makes XLookupString use the new layout.
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        if (event.type != KeyPress) {
            continue;
        }
        char buffer[16];
        KeySym keysym = NoSymbol;
        const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
        // The modifier presses that TypeText sends around characters are skipped, so the count
        // matches the keys that type.
        if (IsModifierKey(keysym)) {
            continue;
        }
        presses.push_back({keysym, std::string(buffer, static_cast<size_t>(length)), event.xkey.time});
    }
    return presses;
}

std::string KeyReceiver::TextOf(const std::vector<Press>& presses) {
    std::string text;
    for (const Press& press : presses) {
        text += press.text;
    }
    return text;
}

bool SetLayout(const char* layout) {
    const std::string command = std::string("setxkbmap -layout ") + layout;
    // std::system returns the wait status, which is 0 only when setxkbmap exited with 0.
    return std::system(command.c_str()) == 0;
}

} // namespace x11_test
