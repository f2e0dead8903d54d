#include "app/shell/EndingProgramDialogs.h"
#include "platform/sync/HostEnding.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

namespace {

using testing_support::ScopedModalAnswers;

// Once the program is ending, its boxes are not shown: each answers what leaves things as they are
// and tells its text on stderr; any other dialog is cancelled. Until then they show as ever. The
// ending holds for the rest of its process, so the test runs in a process of its own.
TEST(EndingProgramDialogsTest, OnceTheProgramIsEndingBoxesAnswerUnshownAndTellStderr) {
    testing_support::RunInProcessOfItsOwn([] {
        // Below the program's hook: whatever reaches it would have been shown.
        ScopedModalAnswers shown;
        const CEndingProgramDialogs dialogs;
        shown.Answer(wxID_YES);
        EXPECT_EQ(wxMessageBox("Before", "Calvaro Dravik", wxYES_NO), wxYES);

        platform::AnnounceHostEnding();
        const struct {
            long style;
            int answer;
        } boxes[] = {
            {wxOK, wxOK},
            {wxOK | wxCANCEL, wxCANCEL},
            {wxYES_NO, wxNO},
            {wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT, wxNO},
        };
        testing::internal::CaptureStderr();
        for (const auto& box : boxes) {
            EXPECT_EQ(wxMessageBox("The question\nasked", "Calvaro Dravik", box.style), box.answer)
                << box.style;
        }
        wxDialog other(nullptr, wxID_ANY, "Preferences");
        EXPECT_EQ(other.ShowModal(), wxID_CANCEL);
        std::string told = testing::internal::GetCapturedStderr();
        std::string expected;
        for (size_t i = 0; i < std::size(boxes); ++i) {
            expected += "dravik: The question asked\n";
        }
        EXPECT_EQ(told, expected);
        EXPECT_EQ(shown.Shown().size(), 1u);
    });
}

} // namespace
