/*
 * Drives the log-file dialog and checks what it writes to a CFileSettings record and when it marks
 * the document modified. Each test builds a fresh CLogFileDiialog through Run, which runs it
 * modally under ScopedModalAnswers; the fixture's settings are the stored values that
 * CancelWritesNothing and the modified-flag cases compare against. Range messages need a queued
 * Answer each, and Messages(answers) returns their texts, counting every run of one test.
 */
#include "config_ui/dialogs/LogFileDialog.h"

#include "app/document/FileSettings.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/textctrl.h>

#include <functional>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;
using testing_support::YieldUntil;

namespace {

constexpr int kDirectory = 1006;
constexpr int kExtension = 1007;
constexpr int kFileName = 1008;
constexpr int kInterval = 1010;
constexpr int kEnable = 1015;

class LogFileDialogTest : public ::testing::Test {
protected:
    // Stored values within the dialog's ranges, so OK without edits raises no message.
    LogFileDialogTest() {
        settings.Enabled = 1;
        settings.Path = "/var/log/dravik/";
        settings.Name = "%yyyy%MM%dd";
        settings.Extension = "DKE";
        settings.Interval = 300;
    }

    int Run(const std::function<void(CLogFileDiialog&)>& driver) {
        CLogFileDiialog dialog(settings, document, nullptr);
        return answers.RunModal(dialog, [&] { driver(dialog); });
    }

    CFileSettings settings;
    wxDocument document;
    ScopedModalAnswers answers;
};

// The edits' own modification flags decide: an edit typed into counts even when its text ended as
// it was, while the enable box counts only by its final state.
TEST_F(LogFileDialogTest, TheDocumentIsModifiedByTypingNotByAnEnableBoxClickedBackAndForth) {
    struct Case {
        const char* name;
        std::function<void(CLogFileDiialog&)> edit;
        bool modified;
    };
    const Case cases[] = {
        {"nothing", [](CLogFileDiialog&) {}, false},
        {"directory retyped as it was",
         [](CLogFileDiialog& dialog) {
             auto& directory = Find<wxTextCtrl>(dialog, kDirectory);
             // The second text equals the stored path, yet the edit was typed into, so OK still
             // marks the document.
             TypeInto(directory, "/tmp/");
             TypeInto(directory, "/var/log/dravik/");
         },
         true},
        {"enable box clicked twice",
         [](CLogFileDiialog& dialog) {
             auto& enable = Find<wxCheckBox>(dialog, kEnable);
             ClickOn(enable);
             EXPECT_TRUE(YieldUntil([&] { return !enable.GetValue(); }));
             ClickOn(enable);
             EXPECT_TRUE(YieldUntil([&] { return enable.GetValue(); }));
         },
         false},
        {"enable box cleared",
         [](CLogFileDiialog& dialog) {
             auto& enable = Find<wxCheckBox>(dialog, kEnable);
             ClickOn(enable);
             EXPECT_TRUE(YieldUntil([&] { return !enable.GetValue(); }));
         },
         true},
    };
    for (const Case& c : cases) {
        // Reset for each case because the enable-box cases change it, and the fourth case leaves
        // it cleared.
        settings.Enabled = 1;
        document.Modify(false);
        EXPECT_EQ(Run([&](CLogFileDiialog& dialog) {
                      c.edit(dialog);
                      Press(dialog, wxID_OK);
                  }),
                  wxID_OK)
            << c.name;
        EXPECT_EQ(document.IsModified(), c.modified) << c.name;
        EXPECT_STREQ(settings.Path.c_str(), "/var/log/dravik/") << c.name;
    }
    // The last case cleared the box and OK wrote it.
    EXPECT_EQ(settings.Enabled, 0);
}

TEST_F(LogFileDialogTest, OkWritesTheFieldsAndNeverClearsTheModifiedFlag) {
    // A set flag stays set after OK with no change; OK never clears it.
    document.Modify(true);
    Run([](CLogFileDiialog& dialog) { Press(dialog, wxID_OK); });
    EXPECT_TRUE(document.IsModified());

    Run([](CLogFileDiialog& dialog) {
        TypeInto(Find<wxTextCtrl>(dialog, kDirectory), "/srv/data/");
        TypeInto(Find<wxTextCtrl>(dialog, kFileName), "run-%hh");
        TypeInto(Find<wxTextCtrl>(dialog, kExtension), "TXT");
        // 86401 is the top of the interval's range, so OK takes it.
        TypeInto(Find<wxTextCtrl>(dialog, kInterval), "86401");
        Press(dialog, wxID_OK);
    });
    EXPECT_STREQ(settings.Path.c_str(), "/srv/data/");
    EXPECT_STREQ(settings.Name.c_str(), "run-%hh");
    EXPECT_STREQ(settings.Extension.c_str(), "TXT");
    EXPECT_EQ(settings.Interval, 86401);
}

TEST_F(LogFileDialogTest, TheEnableBoxEnablesTheEdits) {
    settings.Enabled = 0;
    // Disabled, every edit starts disabled; ticking the box enables all four.
    Run([](CLogFileDiialog& dialog) {
        const int edits[] = {kDirectory, kFileName, kExtension, kInterval};
        for (const int id : edits) {
            EXPECT_FALSE(Find<wxTextCtrl>(dialog, id).IsEnabled()) << id;
        }
        ClickOn(Find<wxCheckBox>(dialog, kEnable));
        for (const int id : edits) {
            EXPECT_TRUE(YieldUntil([&] { return Find<wxTextCtrl>(dialog, id).IsEnabled(); })) << id;
        }
        Press(dialog, wxID_CANCEL);
    });
    // Cancel ends the dialog, so the tick is not written.
    EXPECT_EQ(settings.Enabled, 0);
}

// Values a loaded file may hold: OK refuses them, also while the log file is disabled, and the
// over-long extension is shown whole rather than emptied by the edit's limit.
TEST_F(LogFileDialogTest, StoredValuesOutOfRangeBlockOkEvenWhileDisabled) {
    struct Case {
        const char* name;
        int32_t interval;
        const char* extension;
        const char* message;
    };
    const Case cases[] = {
        {"interval 0", 0, "DKE", "Please enter an integer between 1 and 86401."},
        {"extension of four", 300, "abcd", "Please enter no more than 3 characters."},
    };
    // The running count of boxes, since Messages keeps those of earlier runs.
    std::size_t messages = 0;
    for (const Case& c : cases) {
        // Disabled, and the edits with it, yet OK checks their values.
        settings.Enabled = 0;
        settings.Interval = c.interval;
        settings.Extension = c.extension;
        // One answer for the message the refused OK raises.
        answers.Answer(wxID_OK);
        Run([&](CLogFileDiialog& dialog) {
            // The extension shows all four characters although the edit accepts at most three.
            EXPECT_EQ(Find<wxTextCtrl>(dialog, kExtension).GetValue(), c.extension) << c.name;
            Press(dialog, wxID_OK);
            EXPECT_TRUE(dialog.IsModal()) << c.name;
            Press(dialog, wxID_CANCEL);
        });
        ASSERT_EQ(Messages(answers).size(), ++messages) << c.name;
        EXPECT_EQ(Messages(answers).back(), c.message) << c.name;
        // After the refused OK, Cancel keeps the stored values and the document unmarked.
        EXPECT_EQ(settings.Interval, c.interval) << c.name;
        EXPECT_STREQ(settings.Extension.c_str(), c.extension) << c.name;
        EXPECT_FALSE(document.IsModified()) << c.name;
    }
}

TEST_F(LogFileDialogTest, CancelWritesNothing) {
    // Typing and unticking before Cancel; neither is written.
    Run([](CLogFileDiialog& dialog) {
        TypeInto(Find<wxTextCtrl>(dialog, kDirectory), "/elsewhere/");
        ClickOn(Find<wxCheckBox>(dialog, kEnable));
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_STREQ(settings.Path.c_str(), "/var/log/dravik/");
    EXPECT_EQ(settings.Enabled, 1);
    EXPECT_FALSE(document.IsModified());
}

} // namespace
