/*
 * Drives the hot-key dialog through its controls and checks what OK and Cancel write to a
 * CHotKeySettings record, and whether they mark the wxDocument modified. Each test builds a fresh
 * CHotkeyDlg through the fixture's Run, which runs it modally under ScopedModalAnswers and calls
 * the driver while it is up; every driver here ends the dialog with a button. The script-editor
 * button reaches the fixture's IScriptEditorHost, which opens the real script editor, cancels it,
 * and records what the hot-key record held when it was called.
 */
#include "config_ui/dialogs/HotkeyDlg.h"

#include "app/document/HotKeySettings.h"
#include "app/document/JavaScriptSettings.h"
#include "config_ui/dialogs/ScriptEditorHost.h"
#include "config_ui/script_editor/JavaScriptDlg.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/tglbtn.h>

#include <functional>
#include <optional>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;
using testing_support::YieldUntil;

namespace {

// Control IDs in the dialog's layout, used with Find and FindWindow to reach each control.
constexpr int kKeys = 1037;
constexpr int kShift = 1038;
constexpr int kCtrl = 1039;
constexpr int kAlt = 1040;
constexpr int kWin = 1041;
constexpr int kLetters = 1045;
constexpr int kScriptEditor = 1075;
constexpr int kEnable = 1078;

// The view's part: opens the real script editor, as the view does, and notes what the hot-key
// record held at that moment.
class ScriptEditorHost : public IScriptEditorHost {
public:
    ScriptEditorHost(ScopedModalAnswers& answers, CHotKeySettings& hotKey, wxDocument& document)
        : answers_(answers), hotKey_(hotKey), document_(document) {}

    // Records the section and the stored key before the editor is built, so a test can tell
    // whether the hot-key dialog wrote its key before calling here.
    void OpenScriptEditorAt(int section) override {
        requestedSection = section;
        keyAtCall = hotKey_.VKey;
        CJavaScriptDlg editor(nullptr, scripts_, document_, DRAVIK_LIBRARY_FILE);
        editor.SetCurrentSection(section);
        // The queued call runs once the editor's modal loop is going, waits for the editor to be
        // shown and presses its Cancel, so ShowModal below returns wxID_CANCEL.
        answers_.Answer([this](wxDialog& dialog) {
            wxTheApp->CallAfter([this, &dialog] {
                editorShown = testing_support::WaitUntilShown(dialog);
                Press(dialog, wxID_CANCEL);
            });
            return static_cast<int>(wxID_NONE);
        });
        editorResult = editor.ShowModal();
        // Read after ShowModal returns, to check that SetCurrentSection survived the editor's own
        // setup.
        editorSection = editor.GetCurrentSection();
    }

    std::optional<int> requestedSection;
    // Stays 0 until the first call; the test reads it only after checking requestedSection.
    int32_t keyAtCall = 0;
    bool editorShown = false;
    int editorResult = 0;
    int editorSection = -1;

private:
    ScopedModalAnswers& answers_;
    CHotKeySettings& hotKey_;
    wxDocument& document_;
    CJavaScriptSettings scripts_;
};

class HotkeyDlgTest : public ::testing::Test {
protected:
    // Stored defaults: enabled, key 120 (shown as "F9"), no modifiers; CancelWritesNothing checks
    // against these values.
    HotkeyDlgTest() {
        settings.Enabled = 1;
        settings.VKey = 120;
        settings.KeyModifierFlags = 0;
    }

    // A fresh dialog per call reads the current settings, so a test can change settings between
    // runs.
    int Run(const std::function<void(CHotkeyDlg&)>& driver) {
        CHotkeyDlg dialog(settings, document, host, nullptr);
        return answers.RunModal(dialog, [&] { driver(dialog); });
    }

    CHotKeySettings settings;
    wxDocument document;
    ScopedModalAnswers answers;
    // Declared after answers, settings and document because it holds references to them, and
    // members are built in declaration order.
    ScriptEditorHost host{answers, settings, document};
};

TEST_F(HotkeyDlgTest, TheStoredKeyIsPreselectedAndOkKeepsIt) {
    struct Case {
        int32_t key;
        const char* shown;
        std::optional<const char*> letter; // nothing: the letter list is hidden
    };
    // Keys 13 and 120 have entries of their own; 65, 48 and 1 fall to "Other...", and the letter
    // list then shows "A", "0", or no selection at all for 1.
    const Case cases[] = {
        {13, "ENTER", std::nullopt}, {120, "F9", std::nullopt}, {65, "Other...", "A"},
        {48, "Other...", "0"},       {1, "Other...", ""},
    };
    for (const Case& c : cases) {
        settings.VKey = c.key;
        // Cleared for each case, so the check below shows that OK with an unchanged key leaves the
        // document unmodified.
        document.Modify(false);
        EXPECT_EQ(Run([&](CHotkeyDlg& dialog) {
                      EXPECT_EQ(Find<wxChoice>(dialog, kKeys).GetStringSelection(), c.shown) << c.key;
                      auto& letters = Find<wxChoice>(dialog, kLetters);
                      EXPECT_EQ(letters.IsShown(), c.letter.has_value()) << c.key;
                      if (c.letter) {
                          EXPECT_EQ(letters.GetStringSelection(), *c.letter) << c.key;
                      }
                      Press(dialog, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_EQ(settings.VKey, c.key);
        EXPECT_FALSE(document.IsModified()) << c.key;
    }
}

TEST_F(HotkeyDlgTest, ChoosingOtherShowsTheLettersWithAPreselected) {
    Run([](CHotkeyDlg& dialog) {
        auto& keys = Find<wxChoice>(dialog, kKeys);
        auto& letters = Find<wxChoice>(dialog, kLetters);
        // 47 keys with "Other..." last at index 46; 36 letters, of which index 35, the last, gives
        // '9'.
        ASSERT_EQ(keys.GetCount(), 47u);
        ASSERT_EQ(letters.GetCount(), 36u);
        Choose(keys, 46);
        EXPECT_TRUE(letters.IsShown());
        EXPECT_EQ(letters.GetStringSelection(), "A");
        // Index 0 hides the letter list again; choosing "Other..." a second time still shows it.
        Choose(keys, 0);
        EXPECT_FALSE(letters.IsShown());
        Choose(keys, 46);
        Choose(letters, 35);
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(settings.VKey, '9');
    EXPECT_TRUE(document.IsModified());
}

TEST_F(HotkeyDlgTest, ModifierButtonsGiveTheirBits) {
    // Ctrl and Alt start pressed; toggling all four leaves Shift and Win pressed, so Ctrl and Alt
    // stand for 1 and 2, and Shift and Win for 4 and 8.
    settings.KeyModifierFlags = 2 | 1;
    Run([](CHotkeyDlg& dialog) {
        EXPECT_FALSE(Find<wxToggleButton>(dialog, kShift).GetValue());
        EXPECT_TRUE(Find<wxToggleButton>(dialog, kCtrl).GetValue());
        EXPECT_TRUE(Find<wxToggleButton>(dialog, kAlt).GetValue());
        EXPECT_FALSE(Find<wxToggleButton>(dialog, kWin).GetValue());
        for (const int id : {kShift, kCtrl, kAlt, kWin}) {
            auto& button = Find<wxToggleButton>(dialog, id);
            const bool before = button.GetValue();
            ClickOn(button);
            // A click is processed through the event loop, so the test yields until the value
            // flips rather than reading it at once.
            EXPECT_TRUE(YieldUntil([&] { return button.GetValue() != before; })) << id;
        }
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(settings.KeyModifierFlags, 4 | 8);
}

TEST_F(HotkeyDlgTest, TheEnableBoxEnablesTheKeyControls) {
    settings.Enabled = 0;
    Run([](CHotkeyDlg& dialog) {
        // The letter list is disabled together with the other key controls.
        const int controls[] = {kShift, kCtrl, kAlt, kWin, kKeys, kLetters};
        for (const int id : controls) {
            EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
        }
        ClickOn(Find<wxCheckBox>(dialog, kEnable));
        for (const int id : controls) {
            EXPECT_TRUE(YieldUntil([&] { return dialog.FindWindow(id)->IsEnabled(); })) << id;
        }
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(settings.Enabled, 1);
    EXPECT_TRUE(document.IsModified());
}

TEST_F(HotkeyDlgTest, CancelWritesNothing) {
    Run([](CHotkeyDlg& dialog) {
        // Each control is changed before Cancel, so nothing left in the settings can come from the
        // controls staying as they were.
        Choose(Find<wxChoice>(dialog, kKeys), 0);
        ClickOn(Find<wxToggleButton>(dialog, kShift));
        ClickOn(Find<wxCheckBox>(dialog, kEnable));
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(settings.VKey, 120);
    EXPECT_EQ(settings.KeyModifierFlags, 0);
    EXPECT_EQ(settings.Enabled, 1);
    EXPECT_FALSE(document.IsModified());
}

// The hot key is stored before the editor opens, so cancelling the editor keeps it.
TEST_F(HotkeyDlgTest, ScriptEditorStoresTheKeyThenOpensTheEditorAtOnHotkeyAndEndsWithOk) {
    // Key index 7 is ENTER (VKey 13). The script-editor button ends the hot-key dialog with
    // wxID_OK after the editor closes, and the editor is asked for section 4.
    EXPECT_EQ(Run([](CHotkeyDlg& dialog) {
                  Choose(Find<wxChoice>(dialog, kKeys), 7);
                  Press(dialog, kScriptEditor);
              }),
              wxID_OK);
    ASSERT_TRUE(host.requestedSection.has_value());
    EXPECT_EQ(*host.requestedSection, 4);
    EXPECT_EQ(host.keyAtCall, 13);
    EXPECT_TRUE(host.editorShown);
    EXPECT_EQ(host.editorResult, wxID_CANCEL);
    EXPECT_EQ(host.editorSection, 4);
    EXPECT_EQ(settings.VKey, 13);
    EXPECT_TRUE(document.IsModified());
}

} // namespace
