/*
 * Drives the packet settings dialog over one settings object and document: typing into the byte
 * count, time-out and delimiter fields, and toggling the infinite and delimiter boxes. The checks
 * cover which controls those boxes enable, which typed values OK refuses with a message, and what
 * OK or Cancel writes back. A refused OK leaves the dialog modal, so the driver presses Cancel
 * afterwards to end the run. Messages(answers) reads the message boxes collected by the fixture's
 * answers object, which keeps them across the rounds of a loop.
 */
#include "config_ui/dialogs/PacketsDialog.h"

#include "app/document/VarnexSettings.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/textctrl.h>

#include <functional>
#include <limits>
#include <string>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;
using testing_support::YieldUntil;

namespace {

// Control ids of the fields and boxes, passed to Find.
constexpr int kBytes = 222;
constexpr int kTimeout = 223;
constexpr int kInfinite = 224;
constexpr int kDelimiter = 225;
constexpr int kIncludeDelimiter = 226;
constexpr int kUseDelimiter = 227;

// Message for a packet size outside 1 to 2147483647, the positive 32-bit range; a size of 0
// triggers it below.
constexpr const char* kRange = "Please enter an integer between 1 and 2147483647.";

class PacketsDialogTest : public ::testing::Test {
protected:
    // The defaults are 100 bytes, a time-out of 100 and no delimiter, as the Cancel round of
    // OkWritesEveryFieldAndCancelNone shows.
    PacketsDialogTest() { settings.SetDefaults(); }

    int Run(const std::function<void(CPacketsDialog&)>& driver) {
        CPacketsDialog dialog(settings, document, nullptr);
        return answers.RunModal(dialog, [&] { driver(dialog); });
    }

    CVarnexSettings settings;
    wxDocument document;
    ScopedModalAnswers answers;
};

TEST_F(PacketsDialogTest, InfiniteClickedTwiceRestoresTheFlagAndTheTimeoutEdit) {
    Run([](CPacketsDialog& dialog) {
        auto& infinite = Find<wxCheckBox>(dialog, kInfinite);
        auto& timeout = Find<wxTextCtrl>(dialog, kTimeout);
        EXPECT_TRUE(timeout.IsEnabled());
        ClickOn(infinite);
        EXPECT_TRUE(YieldUntil([&] { return infinite.GetValue() && !timeout.IsEnabled(); }));
        ClickOn(infinite);
        EXPECT_TRUE(YieldUntil([&] { return !infinite.GetValue() && timeout.IsEnabled(); }));
        Press(dialog, wxID_OK);
    });
    // Two clicks end where they started, so OK writes the same value and the document stays
    // unmodified.
    EXPECT_EQ(settings.Timeout_Infinite, 0);
    EXPECT_FALSE(document.IsModified());
}

TEST_F(PacketsDialogTest, EnablingTheDelimiterEnablesItsControlsAndAChangedDelimiterAloneMarksTheDocument) {
    EXPECT_EQ(Run([](CPacketsDialog& dialog) {
                  auto& delimiter = Find<wxTextCtrl>(dialog, kDelimiter);
                  auto& include = Find<wxCheckBox>(dialog, kIncludeDelimiter);
                  EXPECT_FALSE(delimiter.IsEnabled());
                  EXPECT_FALSE(include.IsEnabled());
                  ClickOn(Find<wxCheckBox>(dialog, kUseDelimiter));
                  EXPECT_TRUE(YieldUntil([&] { return delimiter.IsEnabled() && include.IsEnabled(); }));
                  ClickOn(Find<wxCheckBox>(dialog, kUseDelimiter));
                  EXPECT_TRUE(YieldUntil([&] { return !delimiter.IsEnabled() && !include.IsEnabled(); }));
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_FALSE(document.IsModified());

    // In the second run the delimiter is already in use, so its field takes typing. A change only
    // in case, from END to End, still counts as a change and marks the document.
    settings.UseDelimiter = 1;
    settings.Delimiter = "END";
    Run([](CPacketsDialog& dialog) {
        TypeInto(Find<wxTextCtrl>(dialog, kDelimiter), "End");
        Press(dialog, wxID_OK);
    });
    EXPECT_STREQ(settings.Delimiter.c_str(), "End");
    EXPECT_TRUE(document.IsModified());
}

// The time-out is checked even while it is switched off, so what was typed into it before must
// be mended first.
TEST_F(PacketsDialogTest, ARefusedFieldKeepsTheDialogOpenAndWritesNothing) {
    struct Case {
        const char* name;
        int field;
        const char* typed;
        const char* message;
    };
    // Each row gives the field, the typed text and the expected message. 1e3 is refused as no
    // integer, and -2147483649 is one below the 32-bit minimum. The packet size refuses 0 and
    // trailing letters.
    const Case cases[] = {
        {"time-out no number while infinite", kTimeout, "1e3", "Please enter an integer."},
        {"time-out beyond 32 bits", kTimeout, "-2147483649",
         "Please enter an integer between -2147483648 and 2147483647."},
        {"packet size 0", kBytes, "0", kRange},
        {"packet size no number", kBytes, "12a", "Please enter an integer."},
    };
    // The fixture's answers object lives through the whole loop, so the collected messages pile up
    // and the expected count grows by one per case.
    std::size_t messages = 0;
    for (const Case& c : cases) {
        settings.SetDefaults();
        const CVarnexSettings before = settings;
        document.Modify(false);
        // Queues the OK that closes the message box, after which the refused OK returns to the
        // still-open dialog.
        answers.Answer(wxID_OK);
        Run([&](CPacketsDialog& dialog) {
            TypeInto(Find<wxTextCtrl>(dialog, c.field), c.typed);
            // The time-out is switched off after typing, yet a refused time-out is still reported.
            ClickOn(Find<wxCheckBox>(dialog, kInfinite));
            EXPECT_TRUE(YieldUntil([&] { return !Find<wxTextCtrl>(dialog, kTimeout).IsEnabled(); }));
            Press(dialog, wxID_OK);
            EXPECT_TRUE(dialog.IsModal()) << c.name;
            // Cancel ends the run; the checks below show that the refused OK wrote nothing.
            Press(dialog, wxID_CANCEL);
        });
        ASSERT_EQ(Messages(answers).size(), ++messages) << c.name;
        EXPECT_EQ(Messages(answers).back(), c.message) << c.name;
        EXPECT_EQ(settings.Timeout, before.Timeout) << c.name;
        EXPECT_EQ(settings.NoOfBytes, before.NoOfBytes) << c.name;
        EXPECT_STREQ(settings.Delimiter.c_str(), before.Delimiter.c_str()) << c.name;
        EXPECT_FALSE(document.IsModified()) << c.name;
    }
}

// Every time-out the connector takes: a negative one selects its last-delimiter mode.
TEST_F(PacketsDialogTest, TheTimeoutTakesEveryValueTheConnectorTakes) {
    // A negative value, zero and both 32-bit extremes must each pass OK without any message.
    for (const int32_t timeout :
         {-1000, 0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        settings.SetDefaults();
        EXPECT_EQ(Run([timeout](CPacketsDialog& dialog) {
                      TypeInto(Find<wxTextCtrl>(dialog, kTimeout), std::to_string(timeout));
                      Press(dialog, wxID_OK);
                  }),
                  wxID_OK)
            << timeout;
        EXPECT_EQ(settings.Timeout, timeout);
        EXPECT_EQ(Messages(answers), std::vector<wxString>{}) << timeout;
    }
}

TEST_F(PacketsDialogTest, OkWritesEveryFieldAndCancelNone) {
    for (const int button : {wxID_CANCEL, wxID_OK}) {
        settings.SetDefaults();
        Run([button](CPacketsDialog& dialog) {
            TypeInto(Find<wxTextCtrl>(dialog, kBytes), "64");
            TypeInto(Find<wxTextCtrl>(dialog, kTimeout), "250");
            ClickOn(Find<wxCheckBox>(dialog, kUseDelimiter));
            ClickOn(Find<wxCheckBox>(dialog, kIncludeDelimiter));
            TypeInto(Find<wxTextCtrl>(dialog, kDelimiter), ";");
            Press(dialog, button);
        });
        const bool ok = button == wxID_OK;
        // The Cancel values are the defaults set at the start of the round.
        EXPECT_EQ(settings.NoOfBytes, ok ? 64 : 100);
        EXPECT_EQ(settings.Timeout, ok ? 250 : 100);
        EXPECT_EQ(settings.UseDelimiter, ok ? 1 : 0);
        EXPECT_EQ(settings.IncludeDelimiter, ok ? 1 : 0);
        EXPECT_STREQ(settings.Delimiter.c_str(), ok ? ";" : "");
        EXPECT_EQ(document.IsModified(), ok);
    }
}

} // namespace
