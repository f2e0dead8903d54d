/*
 * Drives the interface dialog, which offers serial, TCP and Bluetooth connections, and checks what
 * it writes to CVarnexSettings and to the document's modified flag. Each test builds a fresh
 * CInterfaceDialog through Run over the fixture's settings, document and FakeBluetoothSearch,
 * which hands out the queued device lists and counts the searches. Range messages are answered
 * from answers, where each expected box needs a queued Answer, and Messages(answers) returns the
 * texts of the boxes so far, across every run of one test. Radio buttons and check boxes act
 * through the event loop, so tests wait with YieldUntil before reading what a click changed.
 */
#include "config_ui/dialogs/InterfaceDialog.h"

#include "app/document/VarnexSettings.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/config_ui/dialogs/FakeBluetoothSearch.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;

namespace {

constexpr int kSerial = 1081;
constexpr int kTcp = 1082;
constexpr int kBluetooth = 1083;
constexpr int kDevices = 215;
constexpr int kAddress = 220;
constexpr int kBthService = 224;
constexpr int kHost = 219;
constexpr int kKeepAlive = 1108;
constexpr int kKeepAliveTime = 1109;
constexpr int kComPort = 1080;
constexpr int kRetries = 1089;
constexpr int kBaud = 203;
constexpr int kParity = 206;
constexpr int kRecover = 217;

// Texts of the range messages, compared whole against what Messages returns.
constexpr const char* kComPortRange = "Please enter an integer between 1 and 256.";
constexpr const char* kKeepAliveRange = "Please enter an integer between 1 and 2147483647.";

// Turns the settings' string type into std::string, so EXPECT_EQ compares the text rather than
// pointers.
std::string Text(const plx::CAStr& text) {
    return text.c_str();
}

class InterfaceDialogTest : public ::testing::Test {
protected:
    // SetDefaults chooses the serial interface (IOType 3): tests that type a COM port without
    // clicking Serial rely on it.
    InterfaceDialogTest() { settings.SetDefaults(); }

    int Run(const std::function<void(CInterfaceDialog&)>& driver) {
        CInterfaceDialog dialog(settings, document, search, nullptr);
        return answers.RunModal(dialog, [&] { driver(dialog); });
    }

    CVarnexSettings settings;
    wxDocument document;
    FakeBluetoothSearch search;
    ScopedModalAnswers answers;
};

TEST(InterfaceDialog, MapsRadioIndexesToDeviceKindsAndFormatsAddressesInLowerCase) {
    // Radio indexes 0, 1 and 2 give the IOType values the other tests use for serial (3), TCP (5)
    // and Bluetooth (6); any other index, negative included, gives -1.
    const std::pair<int, int> kinds[] = {{0, 3}, {1, 5}, {2, 6}, {3, -1}, {-1, -1}};
    for (const auto& [index, kind] : kinds) {
        EXPECT_EQ(CInterfaceDialog::InterfaceIndexToType(index), kind) << index;
    }
    // Six bytes, most significant first, two lower-case hex digits each, zero-padded:
    // 0x001A7DDA7113 gives "00:1a:7d:da:71:13".
    EXPECT_EQ(CInterfaceDialog::FormatAddress(0x001A7DDA7113), "00:1a:7d:da:71:13");
    EXPECT_EQ(CInterfaceDialog::FormatAddress(0xABCDEF012345), "ab:cd:ef:01:23:45");
}

// None, the test device, a file and a parallel port are kinds the dialog does not offer: no
// interface is chosen, no set of settings shows, and the kind stays until one of the three is
// chosen.
TEST_F(InterfaceDialogTest, AKindTheDialogDoesNotOfferIsKeptUntilTheOperatorChoosesOne) {
    for (const int32_t kind : {0, 1, 2, 4}) {
        settings.IOType = kind;
        // Cleared for each kind, so the check below shows that OK keeps the kind without marking
        // the document.
        document.Modify(false);
        EXPECT_EQ(Run([](CInterfaceDialog& dialog) {
                      for (const int radio : {kSerial, kTcp, kBluetooth}) {
                          EXPECT_FALSE(Find<wxRadioButton>(dialog, radio).GetValue()) << radio;
                      }
                      for (const int field : {kComPort, kHost, kAddress}) {
                          EXPECT_FALSE(dialog.FindWindow(field)->IsShown()) << field;
                      }
                      EXPECT_FALSE(Find<wxCheckBox>(dialog, kRecover).IsEnabled());
                      Press(dialog, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_EQ(settings.IOType, kind);
        EXPECT_FALSE(document.IsModified()) << kind;
    }

    // From kind 2, OK after clicking Serial stores 3 and marks the document; Cancel keeps 2 and
    // leaves it unmarked.
    const std::pair<int, int> cases[] = {{wxID_OK, 3}, {wxID_CANCEL, 2}};
    for (const auto& [button, stored] : cases) {
        settings.IOType = 2;
        document.Modify(false);
        EXPECT_EQ(Run([button](CInterfaceDialog& dialog) {
                      ClickOn(Find<wxRadioButton>(dialog, kSerial));
                      EXPECT_TRUE(testing_support::YieldUntil(
                          [&] { return Find<wxTextCtrl>(dialog, kComPort).IsShown(); }));
                      Press(dialog, button);
                  }),
                  button);
        EXPECT_EQ(settings.IOType, stored) << button;
        EXPECT_EQ(document.IsModified(), button == wxID_OK);
    }
    // No kind here is Bluetooth and the radio is never clicked, so no search starts.
    EXPECT_EQ(search.searches, 0);
}

TEST_F(InterfaceDialogTest, ListsSelectStoredBaudByPrefixAndParityOnlyByItsExactLetter) {
    // "12" is no baud entry but starts "1200", which is selected and written at OK; no parity
    // entry is exactly "n", so none is selected and OK keeps "n".
    settings.Baud = "12";
    settings.Parity = "n";
    Run([](CInterfaceDialog& dialog) {
        EXPECT_EQ(Find<wxChoice>(dialog, kBaud).GetStringSelection(), "1200");
        EXPECT_EQ(Find<wxChoice>(dialog, kParity).GetSelection(), wxNOT_FOUND);
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(Text(settings.Baud), "1200");
    EXPECT_EQ(Text(settings.Parity), "n");
}

TEST_F(InterfaceDialogTest, AnInvalidComPortKeepsTheSerialInterfaceChosen) {
    // One answer for the single range message the refused switch raises.
    answers.Answer(wxID_OK);
    Run([this](CInterfaceDialog& dialog) {
        // "0" is below the COM port's range of 1 to 256, so the switch to Bluetooth is refused
        // before any search.
        TypeInto(Find<wxTextCtrl>(dialog, kComPort), "0");
        ClickOn(Find<wxRadioButton>(dialog, kBluetooth));
        EXPECT_TRUE(testing_support::YieldUntil([&] { return Messages(answers).size() == 1; }));
        EXPECT_TRUE(Find<wxRadioButton>(dialog, kSerial).GetValue());
        EXPECT_FALSE(Find<wxRadioButton>(dialog, kBluetooth).GetValue());
        EXPECT_TRUE(Find<wxTextCtrl>(dialog, kComPort).IsShown());
        EXPECT_FALSE(Find<wxChoice>(dialog, kDevices).IsShown());
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(Messages(answers), std::vector<wxString>{kComPortRange});
    EXPECT_EQ(search.searches, 0);
    // Cancel keeps the default serial interface (IOType 3).
    EXPECT_EQ(settings.IOType, 3);
}

// Values out of the dialog's ranges that a document brought along (the connector takes them):
// neither the opening, nor OK, nor a switch of the interface refuses them while the operator has
// not edited them; typed, they are checked. The keep-alive interval is one such value while
// Keep-Alive is off, and the operator reaches its field by ticking Keep-Alive.
TEST_F(InterfaceDialogTest, AStoredValueOutOfRangePassesUntilTheOperatorEditsIt) {
    struct Case {
        const char* name;
        int32_t ioType;
        std::function<void(CVarnexSettings&)> store;
        int field;
        const char* typed;
        const char* message;
        // The check box that enables the field, ticked before typing; 0 for a field always enabled.
        int enabler = 0;
    };
    const Case cases[] = {
        {"keep-alive interval 0", 5,
         [](CVarnexSettings& s) {
             s.KeepAlive = 0;
             s.KeepAliveTime = 0;
         },
         kKeepAliveTime, "-5", kKeepAliveRange, kKeepAlive},
        {"COM port 300", 3, [](CVarnexSettings& s) { s.COMPort = 300; }, kComPort, "257", kComPortRange},
        {"retries -1", 3, [](CVarnexSettings& s) { s.ConnectionRetries = -1; }, kRetries, "-2",
         "Please enter an integer between 0 and 2147483647."},
    };
    // Grows by one text per case, since Messages keeps the boxes of earlier runs.
    std::vector<wxString> messages;
    for (const Case& c : cases) {
        settings.SetDefaults();
        settings.IOType = c.ioType;
        c.store(settings);
        // A copy taken before the first run, so the checks show the out-of-range values come
        // through OK unchanged.
        const CVarnexSettings stored = settings;
        document.Modify(false);
        EXPECT_EQ(Run([](CInterfaceDialog& dialog) {
                      // Bluetooth first and Serial last: each switch leaves the stored
                      // out-of-range value's field unedited. The Bluetooth click searches and gets
                      // an empty result from the empty queue.
                      for (const int radio : {kBluetooth, kTcp, kSerial}) {
                          ClickOn(Find<wxRadioButton>(dialog, radio));
                          EXPECT_TRUE(Find<wxRadioButton>(dialog, radio).GetValue()) << radio;
                      }
                      Press(dialog, wxID_OK);
                  }),
                  wxID_OK)
            << c.name;
        EXPECT_EQ(Messages(answers), messages) << c.name;
        EXPECT_EQ(settings.KeepAliveTime, stored.KeepAliveTime) << c.name;
        EXPECT_EQ(settings.COMPort, stored.COMPort) << c.name;
        EXPECT_EQ(settings.ConnectionRetries, stored.ConnectionRetries) << c.name;

        // The first run ended with Serial chosen and OK stored IOType 3, so the case's kind is set
        // again to show its field.
        settings.IOType = c.ioType;
        // One answer for the message the typed value raises at OK.
        answers.Answer(wxID_OK);
        EXPECT_EQ(Run([&c](CInterfaceDialog& dialog) {
                      if (c.enabler != 0) {
                          ClickOn(Find<wxCheckBox>(dialog, c.enabler));
                          EXPECT_TRUE(testing_support::YieldUntil([&] {
                              return Find<wxTextCtrl>(dialog, c.field).IsEnabled();
                          })) << c.name;
                      }
                      TypeInto(Find<wxTextCtrl>(dialog, c.field), c.typed);
                      Press(dialog, wxID_OK);
                      // Refused OK keeps the dialog modal; Cancel then ends it, so Run returns
                      // wxID_CANCEL.
                      EXPECT_TRUE(dialog.IsModal()) << c.name;
                      Press(dialog, wxID_CANCEL);
                  }),
                  wxID_CANCEL);
        messages.push_back(c.message);
        EXPECT_EQ(Messages(answers), messages) << c.name;
    }
}

// A ticked Keep-Alive puts its interval to use: one out of range, stored or typed, is refused at
// OK and by a switch of the interface with the range message and the focus on the interval, and
// the opening reports it already. Unticked, the stored value passes again.
TEST_F(InterfaceDialogTest, ATickedKeepAliveRefusesItsIntervalOutOfRangeStoredOrTyped) {
    // TCP with Keep-Alive off and a stored interval of 0, below its range of 1 to 2147483647.
    settings.IOType = 5;
    settings.KeepAlive = 0;
    settings.KeepAliveTime = 0;
    answers.Answer(wxID_OK);
    EXPECT_EQ(Run([this](CInterfaceDialog& dialog) {
                  auto& interval = Find<wxTextCtrl>(dialog, kKeepAliveTime);
                  ClickOn(Find<wxCheckBox>(dialog, kKeepAlive));
                  ASSERT_TRUE(testing_support::YieldUntil([&] { return interval.IsEnabled(); }));
                  // Ticking Keep-Alive makes the stored 0 count: OK raises one message, stays
                  // modal and leaves the document unmarked.
                  Press(dialog, wxID_OK);
                  EXPECT_TRUE(dialog.IsModal());
                  EXPECT_EQ(Messages(answers), std::vector<wxString>{kKeepAliveRange});
                  EXPECT_FALSE(document.IsModified());
                  // The refused text is selected under the focus: what the operator types replaces it.
                  ASSERT_TRUE(
                      testing_support::YieldUntil([&] { return wxWindow::FindFocus() == &interval; }));
                  wxUIActionSimulator().Text("5000");
                  EXPECT_TRUE(testing_support::YieldUntil([&] { return interval.GetValue() == "5000"; }))
                      << "the interval holds \"" << interval.GetValue() << "\"";
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(settings.KeepAlive, 1);
    EXPECT_EQ(settings.KeepAliveTime, 5000);
    EXPECT_TRUE(document.IsModified());

    // As the program saved it before OK checked the interval.
    settings.KeepAliveTime = 0;
    document.Modify(false);
    // Three answers for the three new boxes: at the opening, at the switch to Serial, and at the
    // first OK.
    answers.Answer(wxID_OK);
    answers.Answer(wxID_OK);
    answers.Answer(wxID_OK);
    EXPECT_EQ(Run([this](CInterfaceDialog& dialog) {
                  auto& interval = Find<wxTextCtrl>(dialog, kKeepAliveTime);
                  EXPECT_TRUE(testing_support::WaitUntilShown(dialog));
                  // Two in all: one from the first run and one raised by the opening itself.
                  EXPECT_EQ(Messages(answers).size(), 2u);
                  EXPECT_TRUE(testing_support::YieldUntil([&] { return wxWindow::FindFocus() == &interval; }))
                      << "the focus is on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0);
                  ClickOn(Find<wxRadioButton>(dialog, kSerial));
                  EXPECT_TRUE(testing_support::YieldUntil([&] { return Messages(answers).size() == 3; }));
                  // The refused switch keeps TCP chosen and its interval field shown.
                  EXPECT_TRUE(Find<wxRadioButton>(dialog, kTcp).GetValue());
                  EXPECT_TRUE(interval.IsShown());
                  Press(dialog, wxID_OK);
                  EXPECT_TRUE(dialog.IsModal());
                  auto& keepAlive = Find<wxCheckBox>(dialog, kKeepAlive);
                  // Unticking Keep-Alive lets the stored 0 pass, so the second OK ends the dialog.
                  ClickOn(keepAlive);
                  ASSERT_TRUE(testing_support::YieldUntil([&] { return !keepAlive.GetValue(); }));
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    // Four boxes over both runs, all with the keep-alive range; the settings keep interval 0 and
    // TCP, with Keep-Alive now off.
    EXPECT_EQ(Messages(answers), std::vector<wxString>(4, kKeepAliveRange));
    EXPECT_EQ(settings.KeepAlive, 0);
    EXPECT_EQ(settings.KeepAliveTime, 0);
    EXPECT_EQ(settings.IOType, 5);
}

// The recovery box is disabled while serial is chosen, yet its state, changed under TCP, is still
// written at OK.
TEST_F(InterfaceDialogTest, TheRecoveryBoxIsDisabledForSerialButStillWritten) {
    settings.Recover = 1;
    Run([](CInterfaceDialog& dialog) {
        auto& recover = Find<wxCheckBox>(dialog, kRecover);
        EXPECT_FALSE(recover.IsEnabled());
        ClickOn(Find<wxRadioButton>(dialog, kTcp));
        ASSERT_TRUE(testing_support::YieldUntil([&] { return recover.IsEnabled(); }));
        ClickOn(recover);
        EXPECT_TRUE(testing_support::YieldUntil([&] { return !recover.GetValue(); }));
        ClickOn(Find<wxRadioButton>(dialog, kSerial));
        EXPECT_TRUE(testing_support::YieldUntil([&] { return !recover.IsEnabled(); }));
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(settings.Recover, 0);
    EXPECT_EQ(settings.IOType, 3);
}

TEST_F(InterfaceDialogTest, OkMarksTheDocumentOnlyWhenAValueChanged) {
    for (const bool before : {false, true}) {
        // OK with no edit leaves the flag as it was, set or clear.
        document.Modify(before);
        Run([](CInterfaceDialog& dialog) { Press(dialog, wxID_OK); });
        EXPECT_EQ(document.IsModified(), before);
    }
    settings.IOType = 5;
    document.Modify(false);
    Run([](CInterfaceDialog& dialog) {
        // TCP shows the host field; typing a new host makes OK store it and mark the document.
        TypeInto(Find<wxTextCtrl>(dialog, kHost), "device.local");
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(Text(settings.Host), "device.local");
    EXPECT_TRUE(document.IsModified());
}

TEST_F(InterfaceDialogTest, CancelWritesNothing) {
    settings.IOType = 5;
    const CVarnexSettings before = settings;
    Run([](CInterfaceDialog& dialog) {
        TypeInto(Find<wxTextCtrl>(dialog, kHost), "elsewhere");
        // Switching interfaces and typing in the new one's field still leaves every setting
        // untouched on Cancel.
        ClickOn(Find<wxRadioButton>(dialog, kSerial));
        TypeInto(Find<wxTextCtrl>(dialog, kComPort), "7");
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(Text(settings.Host), Text(before.Host));
    EXPECT_EQ(settings.IOType, 5);
    EXPECT_EQ(settings.COMPort, before.COMPort);
    EXPECT_FALSE(document.IsModified());
}

// Escape cancels the dialog whichever interface was clicked last, the Bluetooth search that its
// click starts included: the keyboard stays with the dialog.
TEST_F(InterfaceDialogTest, EscapeCancelsTheDialogAfterAClickOnAnyInterface) {
    const struct {
        int radio;
        int shownField;
    } cases[] = {{kSerial, kComPort}, {kTcp, kHost}, {kBluetooth, kDevices}};
    for (const auto& c : cases) {
        settings.SetDefaults();
        // Kind 0 chooses no interface at the opening, so each click below changes the interface.
        settings.IOType = 0;
        document.Modify(false);
        // Built here rather than through Run, and ended by RunAndEnd with the Escape the lambda
        // sends.
        CInterfaceDialog dialog(settings, document, search, nullptr);
        const auto clickThenEscape = [&] {
            ClickOn(Find<wxRadioButton>(dialog, c.radio));
            // The interface's settings show, and the dialog takes input again once a search is over.
            EXPECT_TRUE(testing_support::YieldUntil(
                [&] { return dialog.FindWindow(c.shownField)->IsShownOnScreen() && dialog.IsEnabled(); }));
            EXPECT_TRUE(Find<wxRadioButton>(dialog, c.radio).GetValue());
            wxUIActionSimulator().Char(WXK_ESCAPE);
        };
        EXPECT_EQ(RunAndEnd(answers, dialog, clickThenEscape), wxID_CANCEL) << c.radio;
        EXPECT_EQ(settings.IOType, 0) << c.radio;
        EXPECT_FALSE(document.IsModified()) << c.radio;
    }
    // Only the Bluetooth case searches; its queue is empty, so it gets the empty result.
    EXPECT_EQ(search.searches, 1);
}

// Lists beta before alpha, while the dialog shows "Alpha Sensor" first; zero in the first field,
// where the failed-search test puts a nonzero value.
BluetoothSearchResult TwoDevices(uint64_t alpha, uint64_t beta) {
    return BluetoothSearchResult{0, {{beta, "Beta Phone"}, {alpha, "Alpha Sensor"}}};
}

TEST_F(InterfaceDialogTest, AChosenDeviceGivesItsAddressAndServiceZeroAndIsPreselectedLater) {
    // Bluetooth stored, so the opening itself searches and takes the queued list.
    settings.IOType = 6;
    search.Queue(TwoDevices(0x0011223344AA, 0x0A1B2C3D4E5F));
    Run([](CInterfaceDialog& dialog) {
        auto& devices = Find<wxChoice>(dialog, kDevices);
        ASSERT_EQ(devices.GetCount(), 2u);
        EXPECT_EQ(devices.GetString(0), "Alpha Sensor");
        EXPECT_EQ(devices.GetString(1), "Beta Phone");
        EXPECT_TRUE(devices.IsEnabled());
        // The stored address matches neither device, so nothing is preselected.
        EXPECT_EQ(devices.GetSelection(), wxNOT_FOUND);
        Choose(devices, 1);
        EXPECT_EQ(Find<wxTextCtrl>(dialog, kAddress).GetValue(), "0a:1b:2c:3d:4e:5f");
        // Choosing a device fills its formatted address and service "0".
        EXPECT_EQ(Find<wxTextCtrl>(dialog, kBthService).GetValue(), "0");
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(Text(settings.BTHHost), "0a:1b:2c:3d:4e:5f");
    EXPECT_EQ(Text(settings.BTHService), "0");
    EXPECT_EQ(settings.IOType, 6);

    search.Queue(TwoDevices(0x0011223344AA, 0x0A1B2C3D4E5F));
    // The stored address now matches Beta Phone, so the second opening, with a new search,
    // preselects it.
    Run([](CInterfaceDialog& dialog) {
        EXPECT_EQ(Find<wxChoice>(dialog, kDevices).GetStringSelection(), "Beta Phone");
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(search.searches, 2);
}

TEST_F(InterfaceDialogTest, EveryClickOnBluetoothSearchesAgainAndEntriesKeepTheirOwnAddresses) {
    // Two lists queued, one for each click; the second holds other addresses, so the entries must
    // come from the latest search.
    search.Queue(TwoDevices(0x000000000001, 0x000000000002));
    search.Queue(TwoDevices(0x0000000000A1, 0x0000000000B2));
    Run([this](CInterfaceDialog& dialog) {
        auto& bluetooth = Find<wxRadioButton>(dialog, kBluetooth);
        // Serial is the default, so the first click switches to Bluetooth; the second, on the
        // radio already chosen, still searches again.
        ClickOn(bluetooth);
        ASSERT_TRUE(testing_support::YieldUntil([&] { return search.searches == 1; }));
        ClickOn(bluetooth);
        ASSERT_TRUE(testing_support::YieldUntil([&] { return search.searches == 2; }));
        auto& devices = Find<wxChoice>(dialog, kDevices);
        ASSERT_TRUE(testing_support::YieldUntil([&] { return devices.GetCount() == 2; }));
        Choose(devices, 0);
        EXPECT_EQ(Find<wxTextCtrl>(dialog, kAddress).GetValue(), "00:00:00:00:00:a1");
        Choose(devices, 1);
        EXPECT_EQ(Find<wxTextCtrl>(dialog, kAddress).GetValue(), "00:00:00:00:00:b2");
        Press(dialog, wxID_OK);
    });
    // OK stores the address of the entry chosen last.
    EXPECT_EQ(Text(settings.BTHHost), "00:00:00:00:00:b2");
}

TEST_F(InterfaceDialogTest, AFailedSearchShowsTheDisabledEntryAndLeavesTheAddressToTyping) {
    settings.IOType = 6;
    // A nonzero first field and no devices: the list shows one disabled entry.
    search.Queue(BluetoothSearchResult{static_cast<int32_t>(0x80004002), {}});
    Run([](CInterfaceDialog& dialog) {
        auto& devices = Find<wxChoice>(dialog, kDevices);
        ASSERT_EQ(devices.GetCount(), 1u);
        EXPECT_EQ(devices.GetStringSelection(), "No devices available!");
        EXPECT_FALSE(devices.IsEnabled());
        // The address and service fields stay editable and OK stores what was typed.
        TypeInto(Find<wxTextCtrl>(dialog, kAddress), "01:02:03:04:05:06");
        TypeInto(Find<wxTextCtrl>(dialog, kBthService), "3");
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(Text(settings.BTHHost), "01:02:03:04:05:06");
    EXPECT_EQ(Text(settings.BTHService), "3");
}

} // namespace
