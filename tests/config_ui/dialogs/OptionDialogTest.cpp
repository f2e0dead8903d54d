/*
 * Drives the options dialog through Run, which builds the dialog over the fixture's one settings
 * object and document and hands a driver lambda to the scoped modal answers. Each test then checks
 * what OK or Cancel wrote back and whether the document was marked modified. Controls are found by
 * numeric id and changed by clicks. The test checks each click's effect through YieldUntil, so the
 * checks follow the dialog's own event handling. The looping tests reset the settings and the
 * modified flag at the start of every round, because the fixture lives through all rounds.
 */
#include "config_ui/dialogs/OptionDialog.h"

#include "app/document/DocumentSettings.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;
using testing_support::YieldUntil;

namespace {

// Control ids of the dialog's check boxes and of the trace folder field, passed to Find to reach
// each control.
constexpr int kStartMinimized = 1009;
constexpr int kSystemTray = 1010;
constexpr int kAutoStart = 1012;
constexpr int kScriptTrace = 1084;
constexpr int kConnectorTrace = 1085;
constexpr int kTraceDirectory = 1086;
constexpr int kShowSimulateData = 1102;
constexpr int kDisplayData = 1103;
constexpr int kDisplayHexData = 1104;

class OptionDialogTest : public ::testing::Test {
protected:
    // Only Common and Varnex start from their defaults; the JavaScript part is not reset here, so
    // a test that reads it sets it itself.
    OptionDialogTest() {
        settings.Common.SetDefaults();
        settings.Varnex.SetDefaults();
    }

    // Builds a fresh dialog on every call over the same settings and document, so each round
    // starts from what earlier rounds wrote.
    int Run(const std::function<void(COptionDialog&)>& driver) {
        COptionDialog dialog(settings, document, nullptr);
        return answers.RunModal(dialog, [&] { driver(dialog); });
    }

    CDocumentSettings settings;
    wxDocument document;
    ScopedModalAnswers answers;
};

// The connector's trace level is shown as on or off and stored as 5 or 0.
TEST_F(OptionDialogTest, TheConnectorTraceLevelIsStoredAsFiveOrZero) {
    struct Case {
        int32_t stored;
        bool click;
        bool shownTicked;
        int32_t written;
        bool modified;
    };
    // Each row is stored level, click, expected tick, written level and modified. 3 shows ticked
    // and is written back as 5, which marks the document. -2 shows unticked and is written as 0,
    // which also marks it. 5 or 0 left unclicked change nothing.
    const Case cases[] = {
        {3, false, true, 5, true}, {5, false, true, 5, false}, {0, false, false, 0, false},
        {0, true, false, 5, true}, {5, true, true, 0, true},   {-2, false, false, 0, true},
    };
    for (const Case& c : cases) {
        settings.Varnex.TraceLevel = c.stored;
        // Cleared each round so the modified check sees only this round's write.
        document.Modify(false);
        Run([&](COptionDialog& dialog) {
            auto& trace = Find<wxCheckBox>(dialog, kConnectorTrace);
            EXPECT_EQ(trace.GetValue(), c.shownTicked) << c.stored;
            if (c.click) {
                ClickOn(trace);
                EXPECT_TRUE(YieldUntil([&] { return trace.GetValue() != c.shownTicked; }));
            }
            Press(dialog, wxID_OK);
        });
        EXPECT_EQ(settings.Varnex.TraceLevel, c.written) << c.stored << (c.click ? " clicked" : "");
        EXPECT_EQ(document.IsModified(), c.modified) << c.stored;
    }
}

TEST_F(OptionDialogTest, UntickingTheProtocolDisablesTheHexBoxButKeepsItsTick) {
    // Both boxes start ticked, so unticking the protocol box shows that the hex box keeps its tick
    // while disabled.
    settings.Common.DisplayData = 1;
    settings.Common.DisplayHexData = 1;
    Run([](COptionDialog& dialog) {
        auto& hex = Find<wxCheckBox>(dialog, kDisplayHexData);
        EXPECT_TRUE(hex.IsEnabled());
        ClickOn(Find<wxCheckBox>(dialog, kDisplayData));
        EXPECT_TRUE(YieldUntil([&] { return !hex.IsEnabled(); }));
        EXPECT_TRUE(hex.GetValue());
        Press(dialog, wxID_OK);
    });
    // The hex flag is still written as 1 although its box was disabled when OK was pressed.
    EXPECT_EQ(settings.Common.DisplayData, 0);
    EXPECT_EQ(settings.Common.DisplayHexData, 1);
    EXPECT_TRUE(document.IsModified());
}

TEST_F(OptionDialogTest, ShowsTheTraceFolderAndWritesEveryBoxOnlyOnOk) {
    for (const int button : {wxID_CANCEL, wxID_OK}) {
        // The defaults leave AutoStart, StartMinimized and SystemTray at 0 and ShowSimulateData at
        // 1. One click each flips them to the values expected after OK, while Cancel must leave
        // the defaults.
        settings.Common.SetDefaults();
        settings.JavaScript.TraceLevel = 0;
        document.Modify(false);
        Run([button](COptionDialog& dialog) {
            auto& folder = Find<wxTextCtrl>(dialog, kTraceDirectory);
            // The folder field shows TMPDIR with a slash appended and cannot be edited.
            EXPECT_EQ(folder.GetValue(), wxString::FromUTF8(std::getenv("TMPDIR")) + "/");
            EXPECT_FALSE(folder.IsEditable());
            for (const int id : {kAutoStart, kStartMinimized, kSystemTray, kScriptTrace, kShowSimulateData}) {
                auto& box = Find<wxCheckBox>(dialog, id);
                const bool before = box.GetValue();
                ClickOn(box);
                EXPECT_TRUE(YieldUntil([&] { return box.GetValue() != before; })) << id;
            }
            Press(dialog, button);
        });
        const bool ok = button == wxID_OK;
        EXPECT_EQ(settings.Common.AutoStart, ok ? 1 : 0);
        EXPECT_EQ(settings.Common.StartMinimized, ok ? 1 : 0);
        EXPECT_EQ(settings.Common.SystemTray, ok ? 1 : 0);
        EXPECT_EQ(settings.JavaScript.TraceLevel, ok ? 1 : 0);
        EXPECT_EQ(settings.Common.ShowSimulateData, ok ? 0 : 1);
        EXPECT_EQ(document.IsModified(), ok);
    }
}

} // namespace
