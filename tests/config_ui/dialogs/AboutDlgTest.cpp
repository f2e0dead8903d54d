#include "config_ui/dialogs/AboutDlg.h"

#include "app/shell/DialogEntryPoints.h"
#include "foundation/util/FileSystem.h"
#include "resources/ResourceImage.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace dialog_driver;
using testing_support::RecordingOpener;
using testing_support::ScopedEnv;
using testing_support::ScopedModalAnswers;
using testing_support::ScopedTempDir;
using testing_support::ScreenPixels;
using testing_support::YieldUntil;

namespace {

bool SamePixels(const wxImage& one, const wxImage& other) {
    return one.GetSize() == other.GetSize() &&
           std::equal(one.GetData(), one.GetData() + one.GetWidth() * one.GetHeight() * 3, other.GetData());
}

// The control and the margin round it, where a focus ring is drawn, on screen. Inside a text box's
// frame only the caret would show the focus, and it blinks: that part is left out (black).
wxImage AroundOnScreen(const wxWindow& control) {
    constexpr int kMargin = 3;
    wxImage image = ScreenPixels(control.GetScreenRect().Inflate(kMargin));
    if (dynamic_cast<const wxTextCtrl*>(&control) != nullptr) {
        image.SetRGB(wxRect(wxPoint(kMargin, kMargin), control.GetSize()).Deflate(1), 0, 0, 0);
    }
    return image;
}

// Once the screen has settled there, what `control` shows: the same pixels twice running.
wxImage SettledAround(const wxWindow& control) {
    wxImage shown = AroundOnScreen(control);
    EXPECT_TRUE(YieldUntil([&] {
        wxImage again = AroundOnScreen(control);
        const bool settled = SamePixels(again, shown);
        shown = again;
        return settled;
    }));
    return shown;
}

wxString NameOf(const wxWindow* window) {
    return window == nullptr ? wxString("nothing") : wxString::Format("control %d", window->GetId());
}

std::string ProgramFolder() {
    plx::CAStr path;
    plx::GetModulePath(path);
    return std::filesystem::path(path.c_str()).parent_path().string() + "/";
}

// "xdg-open" is a recorder, so nothing opens on the desktop.
class AboutDlgTest : public testing::Test {
protected:
    AboutDlgTest() { std::ofstream(data_.Path() / "Credits.htm") << "<html></html>\n"; }

    ScopedEnv dataDirs_{"XDG_DATA_DIRS", ""};
    RecordingOpener opener_;
    ScopedTempDir data_;
    ScopedTempDir empty_;
    ScopedModalAnswers answers_;
};

TEST_F(AboutDlgTest, ShowsTheProductVersionAndNotice) {
    CAboutDlg dialog(nullptr, empty_.PathWithSlash());
    answers_.RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "About Calvaro Dravik");
        EXPECT_EQ(dialog.FindWindow(CAboutDlg::kProductName)->GetLabel(), "Dravik");
        EXPECT_EQ(dialog.FindWindow(CAboutDlg::kVersion)->GetLabel(), "Version 2.4.6.19577");
        EXPECT_EQ(dialog.FindWindow(CAboutDlg::kLink)->GetLabel(), kWebSiteAddress);
        const wxString notice = Find<wxTextCtrl>(dialog, CAboutDlg::kNotice).GetValue();
        EXPECT_THAT(notice.ToStdString(),
                    testing::HasSubstr("Many thanks to the developers of the Free Software "
                                       "used by Dravik:\n- wxWidgets\n"));
        EXPECT_THAT(notice.ToStdString(), testing::Not(testing::HasSubstr("Pthreads")));
        Press(dialog, wxID_OK);
    });
}

TEST_F(AboutDlgTest, TheLinkAndCreditsOpenThroughTheDesktop) {
    CAboutDlg dialog(nullptr, data_.PathWithSlash());
    answers_.RunModal(dialog, [&] {
        ClickOn(*dialog.FindWindow(CAboutDlg::kLink));
        EXPECT_TRUE(YieldUntil([&] { return opener_.Calls().size() == 1; }));
        Press(dialog, CAboutDlg::kCredits);
        EXPECT_TRUE(YieldUntil([&] { return opener_.Calls().size() == 2; }));
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(opener_.Calls().size(), 2u);
    EXPECT_EQ(opener_.Calls()[0], std::vector<std::string>{kWebSiteAddress});
    EXPECT_EQ(opener_.Calls()[1], std::vector<std::string>{data_.PathWithSlash() + "Credits.htm"});
}

// From the keyboard the About box opens on OK, its default button; Tab goes round the link, the
// notice, Credits and OK (never the product name or the version), and Shift+Tab back. Each stop
// shows a focus ring while it has the focus, and only then.
TEST_F(AboutDlgTest, TabVisitsTheLinkTheNoticeCreditsAndOkEachWithAFocusRing) {
    CAboutDlg dialog(nullptr, empty_.PathWithSlash());
    wxWindow& ok = *dialog.FindWindow(wxID_OK);
    const std::vector<wxWindow*> stops = {dialog.FindWindow(CAboutDlg::kLink),
                                          dialog.FindWindow(CAboutDlg::kNotice),
                                          dialog.FindWindow(CAboutDlg::kCredits), &ok};
    const int result = RunAndEnd(answers_, dialog, [&] {
        WaitUntilItHasTheKeyboard(dialog);
        // Away from the buttons, which light up under the pointer.
        wxUIActionSimulator keys;
        keys.MouseMove(dialog.GetScreenRect().GetBottomRight() + wxPoint(20, 20));
        ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == &ok; }))
            << "it opened with the focus on " << NameOf(wxWindow::FindFocus());
        const wxImage okFocused = SettledAround(ok);
        // Each stop as it looks without the focus, taken while the one before it has it.
        std::vector<wxImage> unfocused;
        for (wxWindow* stop : stops) {
            SCOPED_TRACE(NameOf(stop));
            unfocused.push_back(SettledAround(*stop));
            keys.Char(WXK_TAB);
            ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == stop; }))
                << "Tab went to " << NameOf(wxWindow::FindFocus());
            EXPECT_TRUE(YieldUntil([&] { return !SamePixels(AroundOnScreen(*stop), unfocused.back()); }))
                << "no focus ring";
        }
        EXPECT_FALSE(SamePixels(okFocused, unfocused.back())) << "OK opened without a focus ring";
        // Back round from OK: the stop the focus leaves shows its ring no more.
        size_t from = stops.size() - 1;
        for (const size_t to : {2, 1, 0, 3}) {
            SCOPED_TRACE(NameOf(stops[to]));
            keys.Char(WXK_TAB, wxMOD_SHIFT);
            ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == stops[to]; }))
                << "Shift+Tab went to " << NameOf(wxWindow::FindFocus());
            EXPECT_TRUE(YieldUntil([&] { return SamePixels(AroundOnScreen(*stops[from]), unfocused[from]); }))
                << NameOf(stops[from]) << " still shows a focus ring";
            from = to;
        }
        keys.Char(WXK_ESCAPE);
    });
    // Escape closes it as its only button does.
    EXPECT_EQ(result, wxID_OK);
}

// Return and Space on the focused link open the web address, as a click on it does, and leave the
// dialog open: Return presses no default button meanwhile.
TEST_F(AboutDlgTest, ReturnAndSpaceOnTheLinkOpenItAsAClickDoes) {
    CAboutDlg dialog(nullptr, empty_.PathWithSlash());
    wxWindow& link = *dialog.FindWindow(CAboutDlg::kLink);
    const int result = RunAndEnd(answers_, dialog, [&] {
        PressOnceItHasTheKeyboard(dialog, WXK_TAB);
        ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == &link; }))
            << "Tab went to " << NameOf(wxWindow::FindFocus());
        const std::function<void()> ways[] = {
            [] { wxUIActionSimulator().Char(WXK_RETURN); },
            [] { wxUIActionSimulator().Char(WXK_SPACE); },
            [&] { ClickOn(link); },
        };
        for (size_t way = 0; way < std::size(ways); ++way) {
            SCOPED_TRACE(way);
            ways[way]();
            EXPECT_TRUE(YieldUntil([&] { return opener_.Calls().size() == way + 1; }));
            ASSERT_TRUE(dialog.IsModal()) << "the key ended the dialog";
            EXPECT_EQ(wxWindow::FindFocus(), &link);
        }
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(opener_.Calls(), std::vector<std::vector<std::string>>(3, {kWebSiteAddress}));
}

TEST_F(AboutDlgTest, MissingCreditsAndAFailingOpenerAreReported) {
    CAboutDlg missing(nullptr, empty_.PathWithSlash());
    answers_.Answer(wxID_OK);
    answers_.RunModal(missing, [&] {
        Press(missing, CAboutDlg::kCredits);
        Press(missing, wxID_OK);
    });
    ASSERT_EQ(answers_.Shown().size(), 2u);
    EXPECT_EQ(answers_.Shown()[1].message,
              ProgramFolder() + "Credits.htm\nThe system cannot find the file specified.");

    const RecordingOpener failing(3);
    CAboutDlg present(nullptr, data_.PathWithSlash());
    answers_.Answer(wxID_OK);
    answers_.RunModal(present, [&] {
        Press(present, CAboutDlg::kCredits);
        EXPECT_TRUE(YieldUntil([&] { return answers_.Shown().size() == 4; }));
        Press(present, wxID_OK);
    });
    ASSERT_EQ(answers_.Shown().size(), 4u);
    EXPECT_EQ(answers_.Shown()[3].message,
              "The credits could not be opened:\n" + data_.PathWithSlash() + "Credits.htm");
    EXPECT_TRUE(opener_.Calls().empty());
}

TEST_F(AboutDlgTest, TheBannerSitsAtTheRightEdgeAndItsBandContinuesLeft) {
    const wxImage banner = LoadResourceImage(ResourceType::Bitmap, CAboutDlg::kBannerBitmap);
    ASSERT_TRUE(banner.IsOk());
    CAboutDlg dialog(nullptr, empty_.PathWithSlash());
    answers_.RunModal(dialog, [&] {
        constexpr int kExtra = 123;
        dialog.SetClientSize(banner.GetWidth() + kExtra, dialog.GetClientSize().y);
        dialog.Refresh();
        ASSERT_TRUE(testing_support::WaitUntilShown(dialog));
        ASSERT_TRUE(YieldUntil([&] { return dialog.GetClientSize().x == banner.GetWidth() + kExtra; }));
        dialog.Update();
        testing_support::YieldFor(std::chrono::milliseconds(100));
        const wxImage screen = testing_support::ScreenPixels(testing_support::ScreenRectOfClient(dialog));
        const auto pixel = [](const wxImage& image, int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        for (const int y : {0, 20, 62}) {
            SCOPED_TRACE(y);
            for (const int x : {0, 7, kExtra / 2, kExtra - 1}) {
                EXPECT_EQ(pixel(screen, x, y), pixel(banner, 1, y)) << "x " << x;
            }
            // The banner itself, from its own left edge.
            EXPECT_EQ(pixel(screen, kExtra + 300, y), pixel(banner, 300, y));
        }
        // Below the band the area left of the banner stays white.
        EXPECT_EQ(pixel(screen, 3, 70), *wxWHITE);
        Press(dialog, wxID_OK);
    });
}

} // namespace
