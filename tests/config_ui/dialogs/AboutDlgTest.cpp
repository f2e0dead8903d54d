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
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace dialog_driver;
using testing_support::RecordingOpener;
using testing_support::ScopedEnv;
using testing_support::ScopedModalAnswers;
using testing_support::ScopedTempDir;
using testing_support::YieldUntil;

namespace {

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
