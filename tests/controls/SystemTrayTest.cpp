#include "controls/SystemTray.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TrayHost.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <optional>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

constexpr unsigned kTrayId = 128;

wxBitmap SolidIcon(const wxColour& colour) {
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The program's main window, the target of every request of the tray.
class MainFrame {
public:
    MainFrame() : frame_(new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(200, 120))) {
        wxTheApp->SetTopWindow(frame_);
    }
    ~MainFrame() { frame_->Destroy(); }
    wxFrame& operator*() { return *frame_; }
    wxFrame* operator->() { return frame_; }

private:
    wxFrame* frame_;
};

TEST(SystemTrayWithoutHost, CreateFailsAndTheIconStaysInert) {
    MainFrame frame;
    CSystemTray tray;
    EXPECT_FALSE(tray.Create(nullptr, "Dravik", SolidIcon(*wxRED), kTrayId));
    EXPECT_FALSE(tray.SetIcon(SolidIcon(*wxBLUE)));
    EXPECT_FALSE(tray.GetIcon().IsOk());
    tray.RemoveIcon();
    EXPECT_FALSE(tray.GetIcon().IsOk());
    EXPECT_FALSE(tray.StopAnimation());
    // No request reaches the window either for another icon id.
    EXPECT_EQ(tray.OnTrayNotification(kTrayId + 1, CSystemTray::kLeftButtonDoubleClick), 0);
}

class SystemTrayTest : public testing::Test {
protected:
    SystemTrayTest() : tray_([this] { return now_; }) {}

    void SetNow(std::chrono::milliseconds sinceStart) {
        now_ = std::chrono::steady_clock::time_point(sinceStart);
    }

    bool WaitForIcon() {
        return YieldUntil([&] { return !host_.IconScreenRect().IsEmpty(); }, 5s);
    }
    wxColour IconColour() { return IconColourIn(host_); }
    static wxColour IconColourIn(const TrayHost& host) {
        const wxRect icon = host.IconScreenRect();
        return ScreenPixel(icon.GetPosition() + wxPoint(icon.width / 2, icon.height / 2));
    }

    TrayHost host_;
    MainFrame frame_;
    std::chrono::steady_clock::time_point now_;
    CSystemTray tray_;
    const wxBitmap saved_ = SolidIcon(*wxRED);
    const std::vector<wxBitmap> list_ = {SolidIcon(*wxGREEN), SolidIcon(*wxBLUE), SolidIcon(*wxYELLOW)};
};

TEST_F(SystemTrayTest, ShowsChangesAndRemovesTheIcon) {
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    ASSERT_TRUE(WaitForIcon());
    EXPECT_TRUE(YieldUntil([&] { return IconColour() == *wxRED; }));
    EXPECT_TRUE(tray_.SetIcon(list_[1]));
    EXPECT_TRUE(tray_.GetIcon().IsSameAs(list_[1]));
    EXPECT_TRUE(YieldUntil([&] { return IconColour() == *wxBLUE; }));
    tray_.RemoveIcon();
    EXPECT_FALSE(tray_.SetIcon(saved_));
    EXPECT_FALSE(tray_.GetIcon().IsOk());
    EXPECT_TRUE(YieldUntil([&] { return host_.IconScreenRect().IsEmpty(); }));
}

TEST_F(SystemTrayTest, DefaultListIsTheSmallProgramIcon) {
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    tray_.Animate(250, 0);
    const wxBitmap shown = tray_.GetIcon();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_FALSE(shown.IsSameAs(saved_));
    EXPECT_EQ(shown.GetSize(), CSystemTray::SmallIconSize());
    EXPECT_TRUE(tray_.StopAnimation());
    EXPECT_TRUE(tray_.GetIcon().IsSameAs(saved_));
}

TEST_F(SystemTrayTest, AnimationStopsAtTheFirstTickPastTheDurationInWholeSeconds) {
    struct Case {
        int startMs;
        int durationSeconds;
        std::vector<int> ticksMs;
        size_t stopTick; // index into ticksMs of the tick that stops, or ticksMs.size() for none
    };
    const Case cases[] = {
        // 1 s from a whole second: seconds 10 and 11 animate, 12 stops (2 s).
        {10000, 1, {10250, 11000, 11999, 12000, 12250}, 3},
        // 1 s from just before a whole second: stops 1.1 s after the start.
        {10900, 1, {11000, 11900, 12000}, 2},
        {0, 3, {1000, 3999, 4000}, 2},
        // 0 or less: until stopped.
        {0, 0, {1000, 60000, 3600000}, 3},
        {0, -1, {1000, 60000}, 2},
    };
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    tray_.SetIconList(list_);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startMs << " ms, duration " << c.durationSeconds);
        SetNow(std::chrono::milliseconds(c.startMs));
        ASSERT_TRUE(tray_.Animate(250, c.durationSeconds));
        EXPECT_TRUE(tray_.GetIcon().IsSameAs(list_[1]));
        for (size_t i = 0; i < c.ticksMs.size(); ++i) {
            SetNow(std::chrono::milliseconds(c.ticksMs[i]));
            tray_.OnAnimationTimer();
            EXPECT_EQ(tray_.GetIcon().IsSameAs(saved_), i >= c.stopTick) << "tick " << c.ticksMs[i];
        }
        tray_.StopAnimation();
        EXPECT_TRUE(tray_.GetIcon().IsSameAs(saved_));
    }
}

TEST_F(SystemTrayTest, StepsInListOrderAndARestartPutsTheFirstSavedIconBack) {
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    tray_.SetIconList(list_);
    EXPECT_FALSE(tray_.StopAnimation());
    ASSERT_TRUE(tray_.Animate(250, 0));
    std::vector<size_t> shown;
    for (int step = 0; step < 5; ++step) {
        for (size_t i = 0; i < list_.size(); ++i) {
            if (tray_.GetIcon().IsSameAs(list_[i])) {
                shown.push_back(i);
            }
        }
        tray_.OnAnimationTimer();
    }
    EXPECT_EQ(shown, (std::vector<size_t>{1, 2, 0, 1, 2}));

    // The second animation saves the icon the first one put back, not one of its frames.
    ASSERT_TRUE(tray_.Animate(250, 0));
    EXPECT_TRUE(tray_.StopAnimation());
    EXPECT_TRUE(tray_.GetIcon().IsSameAs(saved_));
    EXPECT_FALSE(tray_.StopAnimation());

    tray_.SetIconList({});
    EXPECT_FALSE(tray_.StepAnimation());
}

// The owner changes its state icon while an animation runs (a run stopped between two packets):
// however the animation ends, the last icon set is the one that stays.
TEST_F(SystemTrayTest, AnIconSetDuringTheAnimationIsTheOneItEndsOn) {
    const wxBitmap stopped = SolidIcon(*wxCYAN);
    const struct {
        const char* end;
        std::function<void()> endAnimation;
    } cases[] = {
        {"duration",
         [&] {
             SetNow(2000ms);
             tray_.OnAnimationTimer();
         }},
        {"stop", [&] { EXPECT_TRUE(tray_.StopAnimation()); }},
        {"restart",
         [&] {
             ASSERT_TRUE(tray_.Animate(250, 1));
             EXPECT_TRUE(tray_.GetIcon().IsSameAs(list_[1]));
             tray_.StopAnimation();
         }},
    };
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    ASSERT_TRUE(WaitForIcon());
    tray_.SetIconList(list_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_TRUE(tray_.SetIcon(saved_));
        SetNow(0ms);
        ASSERT_TRUE(tray_.Animate(250, 1));
        EXPECT_TRUE(tray_.SetIcon(stopped));
        // The animation goes on meanwhile.
        EXPECT_TRUE(tray_.GetIcon().IsSameAs(list_[1]));
        SetNow(250ms);
        tray_.OnAnimationTimer();
        EXPECT_TRUE(tray_.GetIcon().IsSameAs(list_[2]));
        c.endAnimation();
        EXPECT_TRUE(tray_.GetIcon().IsSameAs(stopped));
    }
    EXPECT_TRUE(YieldUntil([&] { return IconColour() == *wxCYAN; }));
}

// On the real clock and timer. The frames alternate for as long as the animation runs, however late
// the timer comes on a busy machine; one of a second ends by itself, at the first tick after it.
TEST_F(SystemTrayTest, RealAnimationChangesTheIconAndPutsItBack) {
    CSystemTray animated;
    ASSERT_TRUE(animated.Create(nullptr, "Dravik", saved_, kTrayId));
    animated.SetIconList({list_[0], list_[1]});
    ASSERT_TRUE(WaitForIcon());
    ASSERT_TRUE(YieldUntil([&] { return IconColour() == *wxRED; }));
    ASSERT_TRUE(animated.Animate(250, 0));
    for (const wxColour& frame : {*wxBLUE, *wxGREEN, *wxBLUE}) {
        EXPECT_TRUE(YieldUntil([&] { return IconColour() == frame; }, 10s)) << frame.GetAsString();
    }
    EXPECT_TRUE(animated.StopAnimation());
    EXPECT_TRUE(YieldUntil([&] { return IconColour() == *wxRED; }));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(animated.Animate(250, 1));
    EXPECT_FALSE(animated.GetIcon().IsSameAs(saved_));
    ASSERT_TRUE(YieldUntil([&] { return animated.GetIcon().IsSameAs(saved_); }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(YieldUntil([&] { return IconColour() == *wxRED; }));
    YieldFor(600ms);
    EXPECT_EQ(IconColour(), *wxRED);
}

TEST_F(SystemTrayTest, ClickAsksTheMainWindowToRestoreAndItMayDeleteTheTray) {
    auto tray = std::make_unique<CSystemTray>();
    ASSERT_TRUE(tray->Create(nullptr, "Dravik", saved_, kTrayId));
    ASSERT_TRUE(WaitForIcon());
    int restores = 0;
    frame_->Bind(EVT_TRAY_RESTORE, [&](wxCommandEvent& event) {
        ++restores;
        EXPECT_EQ(event.GetId(), static_cast<int>(kTrayId));
        EXPECT_EQ(event.GetInt(), CSystemTray::kRestoreCommand);
        frame_->Show();
        tray.reset();
    });
    const wxRect icon = host_.IconScreenRect();
    wxUIActionSimulator input;
    input.MouseMove(icon.GetPosition() + wxPoint(icon.width / 2, icon.height / 2));
    // A double click is two clicks on this tray: the second finds the tray gone.
    input.MouseDblClick();
    EXPECT_TRUE(YieldUntil([&] { return restores > 0 && frame_->IsShown(); }));
    YieldFor(300ms);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(tray, nullptr);
}

TEST_F(SystemTrayTest, WindowComesBackWhenTheHostGoesAway) {
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    ASSERT_TRUE(WaitForIcon());
    frame_->Hide();
    host_.Stop();
    // Nothing handles the request here: the tray shows the window itself.
    EXPECT_TRUE(YieldUntil([&] { return frame_->IsShown(); }, 3s));
}

// A host that goes away can take the icon's window with it while the toolkit still changes it
// (here every 20 ms), and the requests on it fail: the process lives on, the window comes back, and
// a host that comes later shows the icon again, the last one set while there was none.
TEST_F(SystemTrayTest, AHostThatGoesAwayWithTheIconsWindowAndComesBackShowsTheIconAgain) {
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    tray_.SetIconList(list_);
    std::optional<TrayHost> host;
    const wxColour colours[] = {*wxCYAN, *wxBLUE, *wxRED};
    for (const wxColour& colour : colours) {
        SCOPED_TRACE(colour.GetAsString().utf8_str().data());
        TrayHost& running = host ? *host : host_;
        ASSERT_TRUE(YieldUntil([&] { return !running.IconScreenRect().IsEmpty(); }, 5s));
        frame_->Hide();
        ASSERT_TRUE(tray_.Animate(20, 0));
        YieldFor(100ms);
        running.DestroyIconHolder();
        YieldFor(300ms);
        running.Stop();
        ASSERT_TRUE(YieldUntil([&] { return frame_->IsShown(); }, 3s));
        tray_.StopAnimation();
        EXPECT_TRUE(tray_.SetIcon(SolidIcon(colour)));
        host.emplace();
        EXPECT_TRUE(YieldUntil([&] { return IconColourIn(*host) == colour; }, 5s));
    }
}

// Menu 128 as the program has it: popup 2 is the communication menu.
std::unique_ptr<wxMenuBar> CommunicationMenu(unsigned menuId) {
    if (menuId != kTrayId) {
        return nullptr;
    }
    auto bar = std::make_unique<wxMenuBar>();
    bar->Append(new wxMenu, "&File");
    bar->Append(new wxMenu, "&View");
    auto* communication = new wxMenu;
    communication->Append(1001, "&Start");
    communication->Append(1002, "S&top");
    communication->Append(1003, "E&xit Dravik");
    bar->Append(communication, "&Communication");
    return bar;
}

TEST_F(SystemTrayTest, RightClickPopsUpTheMenuWithTheMainWindowsRules) {
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    ASSERT_TRUE(WaitForIcon());
    tray_.SetMenuSource(CommunicationMenu);
    frame_->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, 1001);
    std::vector<int> commands;
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });

    // The popup runs its own loop: the keys come from a timer once it shows.
    wxUIActionSimulator input;
    wxTimer keys;
    keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (IsPopupMenuShown()) {
            keys.Stop();
            // Down skips the item the main window disables.
            input.Char(WXK_DOWN);
            input.Char(WXK_RETURN);
        }
    });
    keys.Start(20);
    const wxRect icon = host_.IconScreenRect();
    input.MouseMove(icon.GetPosition() + wxPoint(icon.width / 2, icon.height / 2));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(YieldUntil([&] { return !commands.empty(); }));
    YieldFor(100ms);
    EXPECT_EQ(commands, std::vector<int>{1002});
    EXPECT_FALSE(IsPopupMenuShown());
}

TEST_F(SystemTrayTest, RightClickWithoutAMenuShowsNothing) {
    ASSERT_TRUE(tray_.Create(nullptr, "Dravik", saved_, kTrayId));
    ASSERT_TRUE(WaitForIcon());
    EXPECT_EQ(tray_.OnTrayNotification(kTrayId, CSystemTray::kRightButtonUp), 0);
    tray_.SetMenuSource([](unsigned) { return std::make_unique<wxMenuBar>(); });
    EXPECT_EQ(tray_.OnTrayNotification(kTrayId, CSystemTray::kRightButtonUp), 0);
    tray_.SetMenuSource({});
    const wxRect icon = host_.IconScreenRect();
    wxUIActionSimulator input;
    input.MouseMove(icon.GetPosition() + wxPoint(icon.width / 2, icon.height / 2));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_FALSE(YieldUntil([] { return IsPopupMenuShown(); }, 500ms));
}

} // namespace
