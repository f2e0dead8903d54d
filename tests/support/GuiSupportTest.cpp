#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TrayHost.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/taskbar.h>
#include <wx/uiaction.h>

#include <atomic>
#include <thread>

// After gtest and wx: X11's macros clash with their names.
#include "tests/support/X11WindowTree.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// A frame whose client is one panel of a known colour, destroyed with the test.
class ColouredFrame {
public:
    explicit ColouredFrame(const wxColour& colour) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "support", wxPoint(50, 50), wxSize(200, 150));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(colour);
        frame_->Show();
    }
    ~ColouredFrame() { frame_->Destroy(); }
    wxFrame& Frame() { return *frame_; }
    wxPanel& Panel() { return *panel_; }

private:
    wxFrame* frame_;
    wxPanel* panel_;
};

} // namespace

TEST(GuiSupport, LoopDeliversQueuedCallsAndTimesOut) {
    bool called = false;
    wxTheApp->CallAfter([&] { called = true; });
    EXPECT_TRUE(YieldUntil([&] { return called; }, 2s));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(YieldUntil([] { return false; }, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

// A check as slow as reading the X server's window tree on a busy machine: a call queued while the
// loop waits still runs, as the program's idle time runs it.
TEST(GuiSupport, ACallQueuedDuringASlowWaitRuns) {
    bool called = false;
    int checks = 0;
    EXPECT_TRUE(YieldUntil(
        [&] {
            if (++checks == 3) {
                wxTheApp->CallAfter([&] { called = true; });
            }
            std::this_thread::sleep_for(10ms);
            return called;
        },
        3s));
}

TEST(GuiSupport, ScreenShowsThePaintedColourAndClicksReachTheWindow) {
    ColouredFrame window(wxColour(10, 200, 30));
    ASSERT_TRUE(WaitUntilShown(window.Frame()));
    const wxRect client = ScreenRectOfClient(window.Panel());
    EXPECT_EQ(ScreenPixel(client.GetPosition() + wxPoint(20, 20)), wxColour(10, 200, 30));

    bool clicked = false;
    window.Panel().Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { clicked = true; });
    wxUIActionSimulator input;
    input.MouseMove(client.GetPosition() + wxPoint(30, 30));
    input.MouseClick();
    EXPECT_TRUE(YieldUntil([&] { return clicked; }));
}

TEST(GuiSupport, MessageBoxesAreAnsweredAndRecorded) {
    ScopedModalAnswers answers;
    answers.Answer(wxID_NO);
    EXPECT_EQ(wxMessageBox("Stop now?", "Dravik", wxYES_NO), wxNO);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_TRUE(answers.Shown()[0].isMessageBox);
    EXPECT_EQ(answers.Shown()[0].message, "Stop now?");
    EXPECT_EQ(answers.Shown()[0].title, "Dravik");
}

TEST(GuiSupport, ADialogShownForRealRunsItsModalLoop) {
    ScopedModalAnswers answers;
    answers.ShowNext();
    wxDialog dialog(nullptr, wxID_ANY, "real");
    wxTheApp->CallAfter([&] { dialog.EndModal(wxID_APPLY); });
    EXPECT_EQ(dialog.ShowModal(), wxID_APPLY);
}

TEST(GuiSupport, RunModalDrivesTheDialogBeforeAnswersAlreadyQueued) {
    ScopedModalAnswers answers;
    answers.Answer(wxID_NO);
    wxDialog dialog(nullptr, wxID_ANY, "driven");
    int nested = 0;
    const int result = answers.RunModal(dialog, [&] {
        EXPECT_TRUE(dialog.IsModal());
        nested = wxMessageBox("Keep it?", "Dravik", wxYES_NO, &dialog);
        dialog.EndModal(wxID_APPLY);
    });
    EXPECT_EQ(result, wxID_APPLY);
    EXPECT_EQ(nested, wxNO);
    ASSERT_EQ(answers.Shown().size(), 2u);
    EXPECT_EQ(answers.Shown()[0].title, "driven");
    EXPECT_EQ(answers.Shown()[1].message, "Keep it?");
}

// A tray host's icon as the host lays it out while it makes room for it, in the corner of the
// screen: the icon shows whole only inside its panel, and the panel only inside the screen.
TEST(GuiSupport, AWindowShowsWholeOnlyInsideEachWindowThatHoldsIt) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int right = DisplayWidth(display, DefaultScreen(display));
    const struct {
        const char* where;
        int panelX;
        int panelWidth;
        int iconX;
        bool whole;
    } cases[] = {
        {"in the panel in the corner", right - 18, 18, 1, true},
        {"left of a panel not yet widened", right - 2, 2, -15, false},
        {"in a panel widened past the screen's edge", right - 2, 18, 1, false},
        {"reaching past the panel's edge", right - 18, 18, 4, false},
    };
    for (const auto& c : cases) {
        const Window panel = XCreateSimpleWindow(display, DefaultRootWindow(display), c.panelX, 100,
                                                 static_cast<unsigned>(c.panelWidth), 28, 0, 0, 0);
        const Window icon = XCreateSimpleWindow(display, panel, c.iconX, 1, 16, 26, 0, 0, 0);
        EXPECT_EQ(ShowsWhole(display, icon), c.whole) << c.where;
        XDestroyWindow(display, panel);
    }
    XCloseDisplay(display);
}

// The icon is read where it stays while another client's windows come and go below the host's
// panel, as a window manager's frames do around a dialog that closes: the search for the host meets
// windows that have gone.
TEST(GuiSupport, TheTrayIconIsReadWhereItStaysWhileOtherWindowsComeAndGo) {
    TrayHost host;
    wxBitmap red(16, 16, 24);
    {
        wxMemoryDC dc(red);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
    }
    wxTaskBarIcon icon;
    ASSERT_TRUE(icon.SetIcon(wxBitmapBundle(red)));
    ASSERT_TRUE(YieldUntil([&] { return !host.IconScreenRect().IsEmpty(); }));
    const wxRect place = host.IconScreenRect();

    std::atomic<bool> stop = false;
    std::thread otherClient([&] {
        Display* display = XOpenDisplay(nullptr);
        while (!stop) {
            const Window window =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
            XLowerWindow(display, window);
            XSync(display, False);
            XDestroyWindow(display, window);
            XSync(display, False);
        }
        XCloseDisplay(display);
    });
    int missed = 0;
    for (int read = 0; read < 300; ++read) {
        missed += host.IconScreenRect() == place ? 0 : 1;
    }
    stop = true;
    otherClient.join();
    EXPECT_EQ(missed, 0) << "reads of 300 that missed the icon at " << place.x << "," << place.y;
    icon.RemoveIcon();
}
