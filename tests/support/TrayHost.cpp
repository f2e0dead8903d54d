#include "tests/support/TrayHost.h"

#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/taskbar.h>

// After gtest: X11's macros (None, Bool) clash with its names.
#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {
namespace {

Display* GuiDisplay() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

std::string WindowName(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return {};
    }
    std::string result = name;
    XFree(name);
    return result;
}

// The first window named `name` below `window`, depth first.
Window FindNamed(Display* display, Window window, const std::string& name) {
    if (WindowName(display, window) == name) {
        return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = FindNamed(display, children[i], name);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

} // namespace

TrayHost::TrayHost() {
    const char* argv[] = {"trayer",      "--edge",  "bottom",   "--align", "right",
                          "--widthtype", "request", "--height", "28",      nullptr};
    if (posix_spawnp(&pid_, "trayer", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        ADD_FAILURE() << "trayer cannot be started";
        return;
    }
    EXPECT_TRUE(YieldUntil([] { return wxTaskBarIcon::IsAvailable(); }, std::chrono::seconds(10)))
        << "trayer did not take the tray";
}

TrayHost::~TrayHost() {
    Stop();
}

void TrayHost::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

wxRect TrayHost::IconScreenRect() const {
    // The host's windows come and go while the icon embeds or leaves; a window gone between two
    // requests is an X error that must not end the test program.
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    const wxRect icon = FindIconRect(GuiDisplay());
    return gdk_x11_display_error_trap_pop(gdkDisplay) == 0 ? icon : wxRect();
}

wxRect TrayHost::FindIconRect(Display* display) {
    XSync(display, False);
    // trayer's own window is "panel"; the embedded icon is the mapped window inside it.
    const Window panel = FindNamed(display, DefaultRootWindow(display), "panel");
    if (panel == 0) {
        return {};
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Down the tree to the innermost mapped window with a size: the icon's own.
    Window current = panel;
    while (XQueryTree(display, current, &root, &parent, &children, &count) != 0 && count > 0) {
        Window next = 0;
        for (unsigned i = 0; i < count && next == 0; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && attributes.width > 4 && attributes.height > 4) {
                next = children[i];
            }
        }
        XFree(children);
        if (next == 0) {
            break;
        }
        current = next;
    }
    if (current == panel) {
        return {};
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, current, &attributes) == 0) {
        return {};
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, current, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

} // namespace testing_support
