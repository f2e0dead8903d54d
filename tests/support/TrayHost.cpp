#include "tests/support/TrayHost.h"

#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/taskbar.h>

// After gtest: X11's macros (None, Bool) clash with its names.
#include "tests/support/X11WindowTree.h"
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
    // Windows of every client come and go while the whole tree is searched for the host (a dialog
    // that just closed, the host's own while the icon embeds or leaves); a window gone between two
    // requests is an X error that must not end the test program. Nor does it make the icon's place
    // doubtful: each request about the icon itself says whether it succeeded.
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    const wxRect icon = FindIconRect(GuiDisplay());
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return icon;
}

void TrayHost::DestroyIconHolder() {
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Display* display = GuiDisplay();
    gdk_x11_display_error_trap_push(gdkDisplay);
    const Window icon = FindIcon(display);
    Window root = 0;
    Window holder = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (icon != 0 && XQueryTree(display, icon, &root, &holder, &children, &count) != 0) {
        XFree(children);
        XDestroyWindow(display, holder);
    }
    EXPECT_NE(icon, 0u) << "no icon to take away";
    EXPECT_EQ(gdk_x11_display_error_trap_pop(gdkDisplay), 0);
}

unsigned long TrayHost::FindIcon(Display* display) {
    XSync(display, False);
    // trayer's own window is "panel"; the embedded icon is the mapped window inside it.
    const Window panel = FindWindowNamed(display, DefaultRootWindow(display), "panel");
    return panel == 0 ? 0 : EmbeddedIconOf(display, panel);
}

wxRect TrayHost::FindIconRect(Display* display) {
    const Window icon = FindIcon(display);
    XWindowAttributes attributes{};
    if (icon == 0 || XGetWindowAttributes(display, icon, &attributes) == 0) {
        return {};
    }
    // trayer lays a new icon out before it makes room for it: the icon first lies outside its
    // panel, which clips it away, then in the panel widened to the right past the screen's edge, and
    // only once the panel has moved back into the corner where the host leaves it. A place read
    // before then is one the icon is about to leave, and a click aimed there misses it.
    if (!ShowsWhole(display, icon)) {
        return {};
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display, icon, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) {
        return {};
    }
    return {x, y, attributes.width, attributes.height};
}

} // namespace testing_support
