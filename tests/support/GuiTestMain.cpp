#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace {

// Debian's wx opens a modal dialog on a failed assertion, which would hang a headless run:
// it fails the running test instead.
void FailTestOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                      const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << function.utf8_str() << ": "
                                          << condition.utf8_str() << " " << message.utf8_str();
}

Display* GuiDisplay() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

wxPoint PointerPosition() {
    Display* display = GuiDisplay();
    Window root = 0;
    Window child = 0;
    wxPoint screen;
    wxPoint window;
    unsigned int buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &screen.x, &screen.y, &window.x,
                  &window.y, &buttons);
    return screen;
}

// What a test changes on the display for the tests after it: the windows it closed go before the
// next test opens its own (wx deletes them only when the loop next runs idle), and the pointer
// goes back to where the first test found it, since the next test's windows would otherwise open
// under it and get its enter and focus events (without a window manager the keyboard follows it).
class DisplayStateRestorer : public testing::EmptyTestEventListener {
public:
    DisplayStateRestorer() : pointer_(PointerPosition()) {}

    void OnTestEnd(const testing::TestInfo&) override {
        wxTheApp->ProcessIdle();
        if (PointerPosition() != pointer_) {
            Display* display = GuiDisplay();
            XTestFakeMotionEvent(display, DefaultScreen(display), pointer_.x, pointer_.y, CurrentTime);
            XSync(display, False);
        }
    }

private:
    const wxPoint pointer_;
};

} // namespace

int main(int argc, char** argv) {
    // The program speaks X11 (XTest, EWMH, key grabs); GTK must not pick Wayland.
    setenv("GDK_BACKEND", "x11", 1);
    testing::InitGoogleTest(&argc, argv);
    testing_support::InstallScratchEnvironment();

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        return 2;
    }
    wxSetAssertHandler(FailTestOnAssert);
    testing::UnitTest::GetInstance()->listeners().Append(new DisplayStateRestorer);
    int result = 1;
    {
        // Tests run inside an active event loop, as the program's code does; the helpers in
        // GuiTest.h run it.
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxEntryCleanup();
    return result;
}
