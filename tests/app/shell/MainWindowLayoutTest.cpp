// The main window's form as the user sees it after the ways a window changes: started behind the
// tray icon and brought back, shrunk by its size grip and grown again. Each is held against the
// window as a normal start shows it.
#include "app/shell/MainFrame.h"
#include "app/shell/ShellStart.h"
#include "app/view/DravikForm.h"
#include "app/view/DravikView.h"
#include "platform/x11/WindowActivation.h"
#include "tests/app/shell/ProgramShellTest.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TrayHost.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

// After gtest and wx: X11's macros clash with their names.
#include <X11/Xlib.h>

#include "tests/support/X11WindowTree.h"

#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// What the user sees of the window and its form.
struct ShownWindow {
    wxSize frameClient;
    wxSize view;
    wxPoint scrolled;
    bool scrollBars = false;
    // Where each child is shown, relative to the view's client area, in the form's order.
    std::vector<std::string> children;
    // The form's pixels, but for the start time, which differs from start to start.
    wxImage form;
};

ShownWindow Shown(const CMainFrame& frame) {
    CDravikForm& form = *frame.View()->Form();
    ShownWindow shown;
    shown.frameClient = frame.GetClientSize();
    shown.view = form.GetSize();
    form.GetViewStart(&shown.scrolled.x, &shown.scrolled.y);
    for (const int orient : {wxHORIZONTAL, wxVERTICAL}) {
        shown.scrollBars = shown.scrollBars || form.GetScrollRange(orient) > form.GetScrollThumb(orient);
    }
    const wxPoint origin = form.ClientToScreen(wxPoint(0, 0));
    for (const wxWindow* child : form.GetChildren()) {
        if (child->IsShown()) {
            const wxPoint at = child->GetScreenPosition() - origin;
            shown.children.push_back(wxString(child->GetClassInfo()->GetClassName()).ToStdString() + " at " +
                                     std::to_string(at.x) + "," + std::to_string(at.y));
        }
    }
    shown.form = ScreenPixels(ScreenRectOfClient(form));
    const wxRect startTime = form.startTime->GetRect().Intersect(wxRect(shown.form.GetSize()));
    if (!startTime.IsEmpty()) {
        shown.form.SetRGB(startTime, 0, 0, 0);
    }
    return shown;
}

// The test's own connection to the display, for what the X server knows of the program's windows.
class XScreenView {
public:
    XScreenView() : display_(XOpenDisplay(nullptr)) {}
    ~XScreenView() { XCloseDisplay(display_); }
    XScreenView(const XScreenView&) = delete;
    XScreenView& operator=(const XScreenView&) = delete;

    Window Named(const std::string& name) const {
        return FindWindowNamed(display_, DefaultRootWindow(display_), name);
    }
    // Asks the window manager to minimise the window, as a task bar does.
    void Minimize(const std::string& name) const { platform::x11::MinimizeWindow(display_, Named(name)); }
    bool IsMapped(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    // From now on, notes the top-level windows the window manager takes in to show: it moves each
    // into a frame of its own.
    void WatchWindowsShown() const {
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    // Whether `window` was shown since the watch began, even for a moment.
    bool WasShown(Window window) const {
        XSync(display_, False);
        bool shown = false;
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            shown = shown || (event.type == ReparentNotify && event.xreparent.window == window) ||
                    (event.type == MapNotify && event.xmap.window == window);
        }
        return shown;
    }

private:
    Display* display_;
};

bool SameImage(const wxImage& one, const wxImage& other) {
    return one.GetSize() == other.GetSize() &&
           std::memcmp(one.GetData(), other.GetData(), 3u * one.GetWidth() * one.GetHeight()) == 0;
}

// How long the window manager and the toolkit may take to show a change on a busy machine.
constexpr auto kSettled = 20s;

// The window shows as `expected` once its size has settled.
void ExpectShownAs(const CMainFrame& frame, const ShownWindow& expected) {
    EXPECT_TRUE(YieldUntil([&] { return frame.GetClientSize() == expected.frameClient; }, kSettled))
        << "frame client " << frame.GetClientSize().x << "x" << frame.GetClientSize().y;
    EXPECT_TRUE(YieldUntil([&] { return SameImage(Shown(frame).form, expected.form); }, kSettled))
        << "the form is not painted as after a normal start";
    const ShownWindow shown = Shown(frame);
    EXPECT_EQ(shown.view, expected.view);
    EXPECT_EQ(shown.scrolled, wxPoint(0, 0));
    EXPECT_FALSE(shown.scrollBars);
    EXPECT_EQ(shown.children, expected.children);
}

class MainWindowLayoutTest : public ProgramShellTest {
protected:
    // A normal start on `document`: what it shows, the frame then closed.
    ShownWindow NormalStart(const std::string& document) {
        Start(document);
        if (HasFatalFailure()) {
            return {};
        }
        // The pointer keeps away from the form, so no button it rests on lights up.
        wxUIActionSimulator().MouseMove(wxGetDisplaySize().x - 5, 5);
        const wxSize form = frame_->View()->Form()->FormSize();
        EXPECT_TRUE(YieldUntil([&] { return frame_->View()->Form()->GetSize() == form; }));
        YieldFor(300ms);
        return Shown(*frame_);
    }

    // Clicks the tray icon: the window comes back as `normal` shows. On its way back the form is
    // laid out on screen for no other size than its own: a smaller one would scroll it to the
    // Start button, which takes the keyboard, before it grows.
    void BringBackFromTheTray(const TrayHost& host, const ShownWindow& normal) {
        XScreenView screen;
        // A window that went behind the tray at the start exists on the X server once it shows.
        Window frameWindow = 0;
        std::vector<wxSize> layouts;
        const auto recordLayout = [&](wxSizeEvent& event) {
            if (frameWindow == 0) {
                frameWindow = screen.Named(frame_->GetTitle().ToStdString());
            }
            if (frameWindow != 0 && screen.IsMapped(frameWindow)) {
                layouts.push_back(event.GetSize());
            }
            event.Skip();
        };
        CDravikForm& form = *frame_->View()->Form();
        form.Bind(wxEVT_SIZE, recordLayout);
        const wxRect icon = host.IconScreenRect();
        wxUIActionSimulator input;
        input.MouseMove(icon.GetPosition() + icon.GetSize() / 2);
        input.MouseClick();
        EXPECT_TRUE(YieldUntil([&] { return frame_->IsShown() && !frame_->IsTrayShown(); }));
        EXPECT_TRUE(WaitUntilShown(*frame_));
        input.MouseMove(wxGetDisplaySize().x - 5, 5);
        ExpectShownAs(*frame_, normal);
        form.Unbind(wxEVT_SIZE, recordLayout);
        for (const wxSize& layout : layouts) {
            EXPECT_EQ(layout, normal.view) << "laid out for " << layout.x << "x" << layout.y;
        }
    }

    void End() {
        frame_->CloseWithoutQuestions();
        ASSERT_TRUE(YieldUntil([&] { return !frame_; }));
        shell_start::End();
    }
};

} // namespace

TEST_F(MainWindowLayoutTest, StartedInTheTrayTheWindowComesBackAsAfterANormalStart) {
    TrayHost host;
    const ShownWindow normal = NormalStart(WriteDocument("normal.DKI").string());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(normal.view, frame_->View()->Form()->FormSize());
    EXPECT_FALSE(normal.scrollBars);
    End();

    XScreenView screen;
    screen.WatchWindowsShown();
    frame_ = shell_start::Start(WriteDocument("tray.DKI", [](CDocumentSettings& settings) {
                                    settings.Common.StartMinimized = 1;
                                    settings.Common.SystemTray = 1;
                                }).string());
    ASSERT_NE(frame_.get(), nullptr);
    ASSERT_TRUE(YieldUntil([&] { return frame_->IsTrayShown() && !host.IconScreenRect().IsEmpty(); }));
    YieldFor(300ms);
    // Shown on its way to the tray, the window would flash on the screen at a size it does not
    // keep, and the window manager's late word of that size could come after the click below. A
    // window never shown need not exist on the X server yet: then no name is found, nor shown.
    EXPECT_FALSE(screen.WasShown(screen.Named(frame_->GetTitle().ToStdString())))
        << "the window showed before it went behind the tray icon";

    BringBackFromTheTray(host, normal);
}

// Minimised through the window manager, the window waits behind the tray icon and comes back as it
// went.
TEST_F(MainWindowLayoutTest, MinimisedByTheWindowManagerTheWindowComesBackFromTheTrayAsItWent) {
    TrayHost host;
    const ShownWindow normal = NormalStart(WriteDocument("tray.DKI", [](CDocumentSettings& settings) {
                                               settings.Common.SystemTray = 1;
                                           }).string());
    ASSERT_FALSE(HasFatalFailure());
    XScreenView().Minimize(frame_->GetTitle().ToStdString());
    ASSERT_TRUE(YieldUntil([&] { return frame_->IsTrayShown() && !host.IconScreenRect().IsEmpty(); }));
    YieldFor(300ms);
    BringBackFromTheTray(host, normal);
}

// The operator drags the size grip to make the window small (the form scrolls to keep the Start
// button, which has the keyboard, in view), then back to its first size.
TEST_F(MainWindowLayoutTest, ShrunkByItsSizeGripAndGrownBackTheFormIsWholeAgain) {
    const ShownWindow normal = NormalStart(WriteDocument("normal.DKI").string());
    ASSERT_FALSE(HasFatalFailure());
    // The grip in the status bar's lower right corner.
    const auto gripShownAt = [&] {
        return frame_->GetStatusBar()->GetScreenRect().GetBottomRight() - wxPoint(3, 3);
    };
    const wxPoint grip = gripShownAt();
    const wxPoint smaller = grip - wxPoint(normal.view.x / 2, normal.view.y / 2);
    // The window manager resizes: the window follows the pointer once it has taken the drag.
    const auto dragGrip = [&](const wxPoint& from, const wxPoint& to) {
        DragWithMouse(from, to, [&, before = frame_->GetSize()] { return frame_->GetSize() != before; });
    };
    dragGrip(grip, smaller);
    // The drag has taken once the grip rests where the pointer let go of it, and the form then
    // scrolls: on a busy machine each comes late, and the drag back must start from there.
    ASSERT_TRUE(YieldUntil([&] { return gripShownAt() == smaller; }, kSettled))
        << "the grip did not resize the window: it shows at " << gripShownAt().x << "," << gripShownAt().y;
    EXPECT_TRUE(YieldUntil([&] { return Shown(*frame_).scrolled.x > 0; }, kSettled))
        << "the form did not scroll to the Start button";
    EXPECT_TRUE(Shown(*frame_).scrollBars);

    dragGrip(smaller, grip);
    wxUIActionSimulator().MouseMove(wxGetDisplaySize().x - 5, 5);
    ExpectShownAs(*frame_, normal);
}
