#include "app/document/DocumentSettings.h"
#include "config_ui/dialogs/HotkeyDlg.h"
#include "config_ui/dialogs/InterfaceDialog.h"
#include "config_ui/dialogs/LogFileDialog.h"
#include "config_ui/dialogs/OptionDialog.h"
#include "config_ui/dialogs/PacketsDialog.h"
#include "config_ui/dialogs/ScriptEditorHost.h"
#include "config_ui/script_editor/JavaScriptDlg.h"
#include "platform/dialogs/KeyboardDialog.h"
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/config_ui/dialogs/FakeBluetoothSearch.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;
using testing_support::ScreenPixels;
using testing_support::YieldUntil;

namespace {

constexpr int kBytes = 222;
constexpr int kIncludeDelimiter = 226;
constexpr int kSerial = 1081;
constexpr int kTcp = 1082;
constexpr int kBluetooth = 1083;
constexpr int kService = 223;
constexpr int kKeepAlive = 1108;
constexpr int kKeepAliveTime = 1109;
constexpr int kRetries = 1089;
constexpr int kRetryDelay = 1090;
constexpr int kRecover = 217;
constexpr int kEnableLogfile = 1015;
constexpr int kAutoStart = 1012;
constexpr int kEnableHotkey = 1078;
constexpr int kEnableJavaScript = 1047;

class NoScriptEditor : public IScriptEditorHost {
public:
    void OpenScriptEditorAt(int) override { ADD_FAILURE() << "the script editor was opened"; }
};

// The id of the control that has the focus, 0 for none.
int FocusedId() {
    const wxWindow* focused = wxWindow::FindFocus();
    return focused != nullptr ? focused->GetId() : 0;
}

bool SamePixels(const wxImage& one, const wxImage& other) {
    return one.GetSize() == other.GetSize() &&
           std::equal(one.GetData(), one.GetData() + one.GetWidth() * one.GetHeight() * 3, other.GetData());
}

// Something is drawn there: not all of it has one colour.
bool ShowsSomething(const wxImage& image) {
    const unsigned char* data = image.GetData();
    const int bytes = image.GetWidth() * image.GetHeight() * 3;
    return bytes > 3 &&
           std::any_of(data + 3, data + bytes, [&](unsigned char byte) { return byte != data[0]; });
}

// Handles the input the X server has sent, and nothing else: the toolkit neither lays windows out
// nor draws them meanwhile, and wx does none of its idle work, as in a program too busy to keep up
// with the keys.
void HandleInputOnly() {
    while (GdkEvent* event = gdk_event_get()) {
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

// Handles input only, as above, until the window manager has given `dialog` the keyboard; false
// when it has not within 5 s.
bool WaitWithoutIdleUntilItHasTheKeyboard(wxDialog& dialog) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        HandleInputOnly();
        if (gtk_window_is_active(GTK_WINDOW(dialog.GetHandle()))) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Until the server sends more.
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
    }
}

class DialogKeyboardTest : public ::testing::Test {
protected:
    DialogKeyboardTest() { settings.SetDefaults(); }

    CDocumentSettings settings;
    wxDocument document;
    FakeBluetoothSearch search;
    NoScriptEditor scriptEditor;
    ScopedModalAnswers answers;
};

// What the operator types the moment a dialog shows lands in its first control: a number in its
// first field, a blank ticking its first check box. Escape then closes it at once.
struct OpeningCase {
    const char* dialog;
    std::function<std::unique_ptr<wxDialog>()> open;
    int firstControl;
    const char* typed; // into the first field; none: a blank into the first check box
};

TEST_F(DialogKeyboardTest, WhatIsTypedAsTheDialogShowsLandsInItsFirstControl) {
    const OpeningCase cases[] = {
        {"Data Packets",
         [this] { return std::make_unique<CPacketsDialog>(settings.Varnex, document, nullptr); }, kBytes,
         "4096"},
        {"Logfile", [this] { return std::make_unique<CLogFileDiialog>(settings.File, document, nullptr); },
         kEnableLogfile, nullptr},
        {"Preferences", [this] { return std::make_unique<COptionDialog>(settings, document, nullptr); },
         kAutoStart, nullptr},
        {"Hotkey",
         [this] { return std::make_unique<CHotkeyDlg>(settings.HotKey, document, scriptEditor, nullptr); },
         kEnableHotkey, nullptr},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.dialog);
        const std::unique_ptr<wxDialog> dialog = c.open();
        wxWindow& first = *dialog->FindWindow(c.firstControl);
        const int result = RunAndEnd(answers, *dialog, [&] {
            if (c.typed != nullptr) {
                auto& field = dynamic_cast<wxTextCtrl&>(first);
                TypeOnceItHasTheKeyboard(*dialog, c.typed);
                EXPECT_TRUE(YieldUntil([&] { return field.GetValue() == c.typed; }))
                    << "typed \"" << c.typed << "\", the first field holds \"" << field.GetValue() << "\"";
            } else {
                auto& box = dynamic_cast<wxCheckBox&>(first);
                const bool ticked = box.GetValue();
                TypeOnceItHasTheKeyboard(*dialog, " ");
                EXPECT_TRUE(YieldUntil([&] { return box.GetValue() != ticked || !dialog->IsModal(); }));
                EXPECT_NE(box.GetValue(), ticked) << "the blank did not reach the first check box";
            }
            ASSERT_TRUE(dialog->IsModal()) << "the keys ended the dialog";
            EXPECT_EQ(wxWindow::FindFocus(), &first);
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        EXPECT_EQ(result, wxID_CANCEL);
    }
}

// The script editor opens with the focus on its switch that enables scripting, which a blank typed at
// once toggles.
TEST_F(DialogKeyboardTest, TheScriptEditorOpensWithTheFocusOnItsScriptingSwitch) {
    settings.JavaScript.Enabled = 1;
    CJavaScriptDlg dialog(nullptr, settings.JavaScript, document, DRAVIK_LIBRARY_FILE);
    auto& enable = Find<wxCheckBox>(dialog, kEnableJavaScript);
    const int result = RunAndEnd(answers, dialog, [&] {
        TypeOnceItHasTheKeyboard(dialog, " ");
        EXPECT_TRUE(YieldUntil([&] { return !enable.GetValue(); })) << "the blank did not reach the switch";
        EXPECT_EQ(wxWindow::FindFocus(), &enable);
        // "Your JavaScript changed. Do you want to save the changes?"
        answers.Answer(wxID_NO);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(settings.JavaScript.Enabled, 1);
}

// Return presses the default button, OK, from a field and from a check box, which it leaves as it
// was (the toolkit would toggle a focused check box on Return).
TEST_F(DialogKeyboardTest, ReturnPressesOkFromAFieldAndFromACheckBox) {
    {
        SCOPED_TRACE("Data Packets");
        CPacketsDialog dialog(settings.Varnex, document, nullptr);
        auto& bytes = Find<wxTextCtrl>(dialog, kBytes);
        const int result = RunAndEnd(answers, dialog, [&] {
            TypeOnceItHasTheKeyboard(dialog, "4096");
            EXPECT_TRUE(YieldUntil([&] { return bytes.GetValue() == "4096"; })) << bytes.GetValue();
            wxUIActionSimulator().Char(WXK_RETURN);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(settings.Varnex.NoOfBytes, 4096);
    }
    {
        SCOPED_TRACE("Preferences");
        settings.Common.AutoStart = 1;
        COptionDialog dialog(settings, document, nullptr);
        const int result = RunAndEnd(answers, dialog, [&] { PressOnceItHasTheKeyboard(dialog, WXK_RETURN); });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(settings.Common.AutoStart, 1) << "Return toggled the focused check box";
    }
}

// The first radio button takes the focus but chooses nothing: a device kind the dialog does not
// offer stays as it is, with none of the three interfaces chosen.
TEST_F(DialogKeyboardTest, TheInterfaceDialogFocusesItsFirstRadioButtonWithoutChoosingIt) {
    settings.Varnex.IOType = 4;
    CInterfaceDialog dialog(settings.Varnex, document, search, nullptr);
    auto& serial = Find<wxRadioButton>(dialog, kSerial);
    const int result = RunAndEnd(answers, dialog, [&] {
        // Tab moves on from the focused first button: it arrives at the second.
        PressOnceItHasTheKeyboard(dialog, WXK_TAB);
        auto& tcp = Find<wxRadioButton>(dialog, kTcp);
        EXPECT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == &tcp; }))
            << "the focus went from the first button to " << wxWindow::FindFocus();
        for (const int radio : {kSerial, kTcp, kBluetooth}) {
            EXPECT_FALSE(Find<wxRadioButton>(dialog, radio).GetValue()) << radio;
        }
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(serial.GetValue());
    EXPECT_EQ(settings.Varnex.IOType, 4);
}

// The Interface dialog opens with the focus on the chosen interface's button, where the toolkit
// keeps a radio group's focus, so that a blank typed at once leaves the choice as it is.
TEST_F(DialogKeyboardTest, TheInterfaceDialogOpensWithTheFocusOnTheChosenInterface) {
    const std::pair<int32_t, int> cases[] = {{3, kSerial}, {5, kTcp}, {6, kBluetooth}};
    for (const auto& [ioType, chosen] : cases) {
        SCOPED_TRACE(ioType);
        settings.Varnex.IOType = ioType;
        CInterfaceDialog dialog(settings.Varnex, document, search, nullptr);
        const int result = RunAndEnd(answers, dialog, [&] {
            WaitUntilItHasTheKeyboard(dialog);
            EXPECT_TRUE(YieldUntil([&] { return FocusedId() == chosen; }))
                << "the focus is on " << FocusedId();
            EXPECT_TRUE(Find<wxRadioButton>(dialog, chosen).GetValue());
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        EXPECT_EQ(result, wxID_CANCEL);
    }
}

// The TCP/IP settings as the operator types them into a TCP/IP document with Keep-Alive off: a
// blank the moment the dialog shows, Alt+H and the host, Tab and the port, Tab and a blank that
// ticks Use Keep-Alive, Tab and the interval, Return. Opened again, Alt+K unticks it.
TEST_F(DialogKeyboardTest, TheTcpSettingsAreTypedFromTheKeyboard) {
    settings.Varnex.IOType = 5;
    settings.Varnex.KeepAlive = 0;
    {
        CInterfaceDialog dialog(settings.Varnex, document, search, nullptr);
        const int result = RunAndEnd(answers, dialog, [&] {
            TypeOnceItHasTheKeyboard(dialog, " ");
            wxUIActionSimulator keys;
            keys.Char('h', wxMOD_ALT);
            keys.Text("h1");
            keys.Char(WXK_TAB);
            keys.Text("7001");
            keys.Char(WXK_TAB);
            keys.Char(' ');
            keys.Char(WXK_TAB);
            keys.Text("5000");
            keys.Char(WXK_RETURN);
        });
        EXPECT_EQ(result, wxID_OK);
    }
    EXPECT_EQ(settings.Varnex.IOType, 5);
    EXPECT_STREQ(settings.Varnex.Host.c_str(), "h1");
    EXPECT_STREQ(settings.Varnex.Service.c_str(), "7001");
    EXPECT_EQ(settings.Varnex.KeepAlive, 1);
    EXPECT_EQ(settings.Varnex.KeepAliveTime, 5000);
    {
        CInterfaceDialog dialog(settings.Varnex, document, search, nullptr);
        const int result = RunAndEnd(answers, dialog, [&] {
            PressOnceItHasTheKeyboard(dialog, 'k', wxMOD_ALT);
            wxUIActionSimulator().Char(WXK_RETURN);
        });
        EXPECT_EQ(result, wxID_OK);
    }
    EXPECT_EQ(settings.Varnex.KeepAlive, 0);
    EXPECT_EQ(settings.Varnex.KeepAliveTime, 5000);
}

// The Interface dialog with keys typed ahead of it: they come the moment it shows, before the
// toolkit has laid it out or wx has done any idle work (where it would hand the toolkit the dialog's
// tab order), and are handled there, as by a program too busy to keep up.
class TypedAheadInterfaceDialog : public CInterfaceDialog {
public:
    TypedAheadInterfaceDialog(CVarnexSettings& settings, wxDocument& document, IBluetoothSearch& search,
                              std::vector<uint16_t> keys)
        : CInterfaceDialog(settings, document, search, nullptr), keys_(std::move(keys)) {}

    void InitDialog() override {
        CInterfaceDialog::InitDialog();
        EXPECT_TRUE(WaitWithoutIdleUntilItHasTheKeyboard(*this));
        platform::x11::KeyPlayer player;
        ASSERT_TRUE(player.IsReady());
        for (const uint16_t key : keys_) {
            player.SendKey(key, false);
            player.SendKey(key, true);
        }
        player.Flush();
        // All of them sent to the toolkit.
        XSync(gdk_x11_display_get_xdisplay(gdk_display_get_default()), False);
        HandleInputOnly();
    }

private:
    std::vector<uint16_t> keys_;
};

// Keys typed ahead of the dialog follow its tab order: from the chosen interface to the host, the
// port, Use Keep-Alive, which a blank ticks, and the interval it enables.
TEST_F(DialogKeyboardTest, KeysTypedAheadOfTheDialogFollowItsTabOrder) {
    settings.Varnex.IOType = 5;
    settings.Varnex.KeepAlive = 0;
    using namespace platform::x11;
    TypedAheadInterfaceDialog dialog(settings.Varnex, document, search,
                                     {VK_TAB, VK_TAB, VK_TAB, VK_SPACE, VK_TAB, '5', '0', '0', '0'});
    auto& interval = Find<wxTextCtrl>(dialog, kKeepAliveTime);
    auto& retries = Find<wxTextCtrl>(dialog, kRetries);
    const int result = RunAndEnd(answers, dialog, [&] {
        EXPECT_TRUE(YieldUntil([&] { return interval.GetValue() == "5000"; }))
            << "the interval holds \"" << interval.GetValue() << "\", the retries \"" << retries.GetValue()
            << "\"";
        EXPECT_EQ(retries.GetValue(), "5");
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// A check box with its text on the left that Tab gives the keyboard to shows the focus ring around
// its text, as any check box does.
TEST_F(DialogKeyboardTest, TabShowsTheFocusRingAroundTheTextOfATextLeftCheckBox) {
    settings.Varnex.IOType = 5;
    CInterfaceDialog dialog(settings.Varnex, document, search, nullptr);
    const std::pair<int, int> cases[] = {{kService, kKeepAlive}, {kRetryDelay, kRecover}};
    const int result = RunAndEnd(answers, dialog, [&] {
        WaitUntilItHasTheKeyboard(dialog);
        for (const auto& [before, checkBoxId] : cases) {
            SCOPED_TRACE(checkBoxId);
            wxWindow& field = *dialog.FindWindow(before);
            auto& checkBox = Find<wxCheckBox>(dialog, checkBoxId);
            field.SetFocus();
            ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == &field; }));
            // The text's half of the check box, and the margin round it where the ring is drawn.
            wxRect text = checkBox.GetScreenRect();
            text.width /= 2;
            text.Inflate(4);
            wxImage unfocused;
            ASSERT_TRUE(YieldUntil([&] {
                unfocused = ScreenPixels(text);
                return ShowsSomething(unfocused);
            }));
            wxUIActionSimulator().Char(WXK_TAB);
            EXPECT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == &checkBox; }))
                << "Tab went to " << FocusedId();
            EXPECT_TRUE(YieldUntil([&] { return !SamePixels(ScreenPixels(text), unfocused); }))
                << "no focus ring around the text";
        }
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// With Keep-Alive off its interval's label has no control to go to: Alt+I leaves the focus where it
// was, and the digits typed next go on where the operator was typing, never into a field of
// another group.
TEST_F(DialogKeyboardTest, TheIntervalsLetterDoesNothingWhileKeepAliveIsOff) {
    settings.Varnex.IOType = 5;
    settings.Varnex.KeepAlive = 0;
    settings.Varnex.Service = "7001";
    CInterfaceDialog dialog(settings.Varnex, document, search, nullptr);
    auto& service = Find<wxTextCtrl>(dialog, kService);
    auto& interval = Find<wxTextCtrl>(dialog, kKeepAliveTime);
    auto& retries = Find<wxTextCtrl>(dialog, kRetries);
    const int result = RunAndEnd(answers, dialog, [&] {
        TypeInto(service, "7001");
        PressOnceItHasTheKeyboard(dialog, 'i', wxMOD_ALT);
        wxUIActionSimulator().Text("30000");
        EXPECT_TRUE(YieldUntil([&] { return service.GetValue() == "700130000"; }))
            << "the service holds \"" << service.GetValue() << "\", the retries \"" << retries.GetValue()
            << "\"";
        EXPECT_EQ(wxWindow::FindFocus(), &service);
        EXPECT_EQ(interval.GetValue(), "60000");
        EXPECT_FALSE(interval.IsEnabled());
        EXPECT_EQ(retries.GetValue(), "5");
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// Fields under labels and group boxes, each with a letter of its own, made in tab order: the
// first field has no label.
class LabelledFields : public CKeyboardDialog {
public:
    LabelledFields() : CKeyboardDialog(nullptr, wxID_ANY, "Labelled Fields") {
        auto* top = new wxBoxSizer(wxVERTICAL);
        first = new wxTextCtrl(this, wxID_ANY);
        top->Add(first);
        top->Add(new wxStaticText(this, wxID_ANY, "&Name:"));
        name = new wxTextCtrl(this, wxID_ANY);
        top->Add(name);
        top->Add(new wxStaticText(this, wxID_ANY, "&Off:"));
        top->Add(new wxTextCtrl(this, wxID_ANY))->GetWindow()->Disable();
        auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "&Group");
        group->Add(new wxCheckBox(group->GetStaticBox(), wxID_ANY, "Not now"))->GetWindow()->Disable();
        inGroup = new wxTextCtrl(group->GetStaticBox(), wxID_ANY);
        group->Add(inGroup);
        top->Add(group);
        auto* disabledGroup = new wxStaticBoxSizer(wxVERTICAL, this, "&Disabled");
        disabledGroup->Add(new wxTextCtrl(disabledGroup->GetStaticBox(), wxID_ANY))->GetWindow()->Disable();
        top->Add(disabledGroup);
        after = new wxTextCtrl(this, wxID_ANY);
        top->Add(after);
        top->Add(CreateOkCancelButtons());
        SetSizerAndFit(top);
    }

    wxTextCtrl* first = nullptr;
    wxTextCtrl* name = nullptr;
    wxTextCtrl* inGroup = nullptr;
    wxTextCtrl* after = nullptr;
};

// A label's letter moves the focus to its own control, and nowhere while that one is disabled; a
// group box's title to the first control in the box that the keyboard can reach, and nowhere when
// there is none. What is typed next shows where the focus is.
TEST_F(DialogKeyboardTest, ALabelsLetterReachesItsOwnControlAndABoxsTitleTheFirstItCanReachInTheBox) {
    const struct {
        char letter;
        wxTextCtrl* LabelledFields::*typedInto;
    } cases[] = {
        {'n', &LabelledFields::name},
        {'o', &LabelledFields::first},
        {'g', &LabelledFields::inGroup},
        {'d', &LabelledFields::first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        LabelledFields dialog;
        wxTextCtrl& typedInto = *(dialog.*c.typedInto);
        const int result = RunAndEnd(answers, dialog, [&] {
            PressOnceItHasTheKeyboard(dialog, c.letter, wxMOD_ALT);
            wxUIActionSimulator().Text("x");
            EXPECT_TRUE(YieldUntil([&] { return typedInto.GetValue() == "x"; }));
            for (const wxTextCtrl* field : {dialog.first, dialog.name, dialog.inGroup, dialog.after}) {
                EXPECT_EQ(field->GetValue(), wxString(field == &typedInto ? "x" : ""));
            }
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        EXPECT_EQ(result, wxID_CANCEL);
    }
}

// "In&clude Delimiter" has its letter to itself: the buttons, which have none of their own, take
// none from the toolkit.
TEST_F(DialogKeyboardTest, AltCTogglesIncludeDelimiterInDataPackets) {
    settings.Varnex.UseDelimiter = 1;
    settings.Varnex.IncludeDelimiter = 0;
    CPacketsDialog dialog(settings.Varnex, document, nullptr);
    auto& include = Find<wxCheckBox>(dialog, kIncludeDelimiter);
    const int result = RunAndEnd(answers, dialog, [&] {
        PressOnceItHasTheKeyboard(dialog, 'c', wxMOD_ALT);
        EXPECT_TRUE(YieldUntil([&] { return include.GetValue(); })) << "Alt+C did not tick Include Delimiter";
        ASSERT_TRUE(dialog.IsModal());
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

} // namespace
