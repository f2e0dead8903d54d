/*
 * Edits the document's connection settings: a row of interface buttons, one control set (serial,
 * TCP/IP or Bluetooth) shown at a time, and the retry settings. The numeric fields go through
 * CDataExchange into members; the other controls are filled in LoadSettings and read straight back
 * in OnOK, which writes everything through CSettingsWriter. Choosing Bluetooth runs the device
 * search on a worker thread while a nested event loop keeps the window drawn. The addresses it
 * finds go into addresses_, and each list entry holds its position there. A hidden fourth button
 * stands for a stored kind the dialog does not offer, and keeps that kind on OK.
 */
#include "config_ui/dialogs/InterfaceDialog.h"

#include "app/WxAnsiText.h"
#include "app/document/VarnexSettings.h"
#include "config_ui/dialogs/DataExchange.h"
#include "config_ui/dialogs/SettingsWriter.h"
#include "platform/dialogs/TextLeftCheckBox.h"

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/valtext.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <string>

namespace {

// These are the control ids. ShowInterfaceControls finds the labels and fields of each set by
// them, so every id in the three lists below must belong to a control made in CreateControls.
enum : int {
    kSerialRadio = 1081,
    kTcpRadio = 1082,
    kBluetoothRadio = 1083,
    kDevicesLabel = 216,
    kDevices = 215,
    kAddressLabel = 225,
    kAddress = 220,
    kBthServiceLabel = 226,
    kBthService = 224,
    kHostLabel = 221,
    kHost = 219,
    kServiceLabel = 222,
    kService = 223,
    kKeepAlive = 1108,
    kKeepAliveTimeLabel = 227,
    kKeepAliveTime = 1109,
    kKeepAliveUnit = 228,
    kComPortLabel = 209,
    kComPort = 1080,
    kBaudLabel = 210,
    kBaud = 203,
    kDataLabel = 211,
    kData = 204,
    kStopLabel = 212,
    kStop = 205,
    kParityLabel = 213,
    kParity = 206,
    kHandshake = 214,
    kXOnXOff = 201,
    kRtsCts = 207,
    kDtrDsr = 208,
    kRetries = 1089,
    kRetryDelay = 1090,
    kRecover = 217,
};

// The windows of each interface set, which are shown or hidden together.
constexpr int kSerialIds[] = {kComPortLabel, kComPort,   kBaud,        kData,     kStop,
                              kParity,       kXOnXOff,   kRtsCts,      kDtrDsr,   kBaudLabel,
                              kDataLabel,    kStopLabel, kParityLabel, kHandshake};
constexpr int kTcpIds[] = {kHost,      kService,      kKeepAlive,          kKeepAliveTime,
                           kHostLabel, kServiceLabel, kKeepAliveTimeLabel, kKeepAliveUnit};
constexpr int kBluetoothIds[] = {kDevicesLabel, kDevices,      kAddress,
                                 kBthService,   kAddressLabel, kBthServiceLabel};

// List entries in order. LoadSettings selects by prefix, so the first entry that starts with the
// stored text wins.
constexpr const char* kBaudRates[] = {"110",   "300",    "600",    "1200",  "2400",  "4800",
                                      "9600",  "14400",  "19200",  "28800", "38400", "56000",
                                      "57600", "115200", "128000", "256000"};
constexpr const char* kDataBits[] = {"5", "6", "7", "8"};
constexpr const char* kStopBits[] = {"1", "1.5", "2"};
constexpr const char* kParityNames[] = {"None", "Even", "Odd", "Mark", "Space"};
// Parallel to kParityNames: the selected entry's index picks the letter to store, and a stored
// one-letter parity picks the entry.
constexpr char kParityLetters[] = {'N', 'E', 'O', 'M', 'S'};

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
// EditText keeps at most this many ANSI bytes of an edit's text.
constexpr std::size_t kEditTextLimit = 1023;
// The period of the poll timer; the end of the search is noticed at most about this long after it
// happens.
constexpr int kSearchPollMs = 20;

// Holds back the program's queued events (posted ones and calls queued for later) for a while.
class PendingEventsSuspended {
public:
    // Suspends in the constructor and resumes in the destructor, so every way out of the search
    // resumes the queue.
    PendingEventsSuspended() { wxTheApp->SuspendProcessingOfPendingEvents(); }
    ~PendingEventsSuspended() { wxTheApp->ResumeProcessingOfPendingEvents(); }
    PendingEventsSuspended(const PendingEventsSuspended&) = delete;
    PendingEventsSuspended& operator=(const PendingEventsSuspended&) = delete;
};

// Gives the keyboard focus back to the control that had it. Disabling a window takes the focus
// from its controls and enabling it again gives it to none, so keys such as Escape would reach no
// control of a window that still has the keyboard.
class FocusKept {
public:
    FocusKept() : focused_(wxWindow::FindFocus()) {}
    ~FocusKept() {
        if (focused_) {
            focused_->SetFocus();
        }
    }
    FocusKept(const FocusKept&) = delete;
    FocusKept& operator=(const FocusKept&) = delete;

private:
    // The search runs the event loop: the control may go meanwhile.
    wxWeakRef<wxWindow> focused_;
};

// The item data of the entry that stands for a failed search: no position in the address list.
constexpr intptr_t kNoDevice = -1;

// The text is cut to kEditTextLimit bytes, and a longer text is stored cut off with no message.
plx::CAStr EditText(const wxTextCtrl& edit) {
    const std::string text = WxToAnsi(edit.GetValue()).substr(0, kEditTextLimit);
    return plx::CAStr(text.c_str(), static_cast<int>(text.size()));
}

// The selected entry's text, or an empty text when nothing is selected; OnOK calls this only when
// there is a selection.
plx::CAStr ChoiceText(const wxChoice& list) {
    const std::string text = WxToAnsi(list.GetStringSelection());
    return plx::CAStr(text.c_str(), static_cast<int>(text.size()));
}

wxString ToWx(const plx::CAStr& text) {
    return AnsiToWx(std::string_view(text.c_str(), static_cast<std::size_t>(text.GetLength())));
}

} // namespace

// The numeric members start from the stored values; LoadSettings sets comPort_ and
// interfaceIndex_.
CInterfaceDialog::CInterfaceDialog(CVarnexSettings& settings, wxDocument& document, IBluetoothSearch& search,
                                   wxWindow* parent)
    : CKeyboardDialog(parent, wxID_ANY, "Interface"), settings_(settings), document_(document),
      search_(search), keepAliveTime_(settings.KeepAliveTime), retries_(settings.ConnectionRetries),
      retryDelay_(settings.ConnectionRetryDelay) {
    // The controls come first, since the binds below reach radios_, keepAlive_ and devices_.
    CreateControls();
    Bind(wxEVT_INIT_DIALOG, &CInterfaceDialog::OnInitDialog, this);
    for (wxRadioButton* radio : radios_) {
        radio->Bind(wxEVT_RADIOBUTTON, &CInterfaceDialog::OnInterfaceRadio, this);
    }
    keepAlive_->Bind(wxEVT_CHECKBOX, &CInterfaceDialog::OnKeepAlive, this);
    devices_->Bind(wxEVT_CHOICE, &CInterfaceDialog::OnBluetoothDeviceSelected, this);
    Bind(wxEVT_BUTTON, &CInterfaceDialog::OnOK, this, wxID_OK);
}

void CInterfaceDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* interfaceBox = new wxStaticBoxSizer(wxVERTICAL, this, "Interface");
    wxWindow* interfaceParent = interfaceBox->GetStaticBox();
    interfaceBox->Add(
        new wxStaticText(interfaceParent, wxID_ANY, "Use the following interface for communication:"), 0,
        wxALL, 4);
    auto* radioRow = new wxBoxSizer(wxHORIZONTAL);
    radios_[0] = new wxRadioButton(interfaceParent, kSerialRadio, "S&erial Interface", wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    radios_[1] = new wxRadioButton(interfaceParent, kTcpRadio, "&TCP/IP");
    radios_[2] = new wxRadioButton(interfaceParent, kBluetoothRadio, "B&luetooth");
    // Never shown: checked in place of the three while the document's device kind is none of them.
    radios_[kStoredKindIndex] = new wxRadioButton(interfaceParent, wxID_ANY, wxEmptyString);
    radios_[kStoredKindIndex]->Hide();
    for (wxRadioButton* radio : radios_) {
        radioRow->Add(radio, 0, wxALL, 4);
    }
    interfaceBox->Add(radioRow);
    top->Add(interfaceBox, 0, wxEXPAND | wxALL, 6);

    auto* settingsBox = new wxStaticBoxSizer(wxVERTICAL, this, "&Settings");
    wxWindow* box = settingsBox->GetStaticBox();
    // Makes the label, then moves the already made control right after it in tab order and puts
    // both in the grid's next two cells.
    const auto addRow = [box](wxFlexGridSizer* grid, int labelId, const wxString& label, wxWindow* control) {
        auto* text = new wxStaticText(box, labelId, label);
        // Right before its control in tab order, which the label's mnemonic reaches.
        control->MoveAfterInTabOrder(text);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        grid->Add(control, 1, wxEXPAND | wxALL, 3);
    };

    auto* bluetooth = new wxFlexGridSizer(2);
    bluetooth->AddGrowableCol(1);
    // wxCB_SORT sorts the entries by name, so an entry's place in the list is not its place in
    // addresses_; its client data carries that place.
    devices_ = new wxChoice(box, kDevices, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
    bthHost_ = new wxTextCtrl(box, kAddress);
    bthService_ = new wxTextCtrl(box, kBthService);
    addRow(bluetooth, kDevicesLabel, "&Devices:", devices_);
    addRow(bluetooth, kAddressLabel, "&Address:", bthHost_);
    addRow(bluetooth, kBthServiceLabel, "&Service:", bthService_);
    settingsBox->Add(bluetooth, 0, wxEXPAND);

    // Three columns, so the interval can have its unit; the spacers fill the third cell of the
    // rows that have no unit.
    auto* tcp = new wxFlexGridSizer(3);
    tcp->AddGrowableCol(1);
    host_ = new wxTextCtrl(box, kHost);
    service_ = new wxTextCtrl(box, kService);
    keepAliveTimeEdit_ = new wxTextCtrl(box, kKeepAliveTime);
    addRow(tcp, kHostLabel, "&Host:", host_);
    tcp->AddSpacer(0);
    addRow(tcp, kServiceLabel, "&Service/Port:", service_);
    tcp->AddSpacer(0);
    // Made here, not with the fields: the tab order is the order of making, and the labels made
    // just now took the host and service fields behind them.
    keepAlive_ = new CTextLeftCheckBox(box, kKeepAlive, "Use &Keep-Alive:");
    tcp->Add(keepAlive_, 0, wxALL, 3);
    tcp->AddSpacer(0);
    tcp->AddSpacer(0);
    addRow(tcp, kKeepAliveTimeLabel, "Keep-Alive &Interval:", keepAliveTimeEdit_);
    tcp->Add(new wxStaticText(box, kKeepAliveUnit, "ms"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    settingsBox->Add(tcp, 0, wxEXPAND);

    auto* serial = new wxBoxSizer(wxHORIZONTAL);
    auto* lines = new wxFlexGridSizer(2);
    comPortEdit_ = new wxTextCtrl(box, kComPort, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  wxTextValidator(wxFILTER_DIGITS));
    baud_ = new wxChoice(box, kBaud);
    data_ = new wxChoice(box, kData);
    stop_ = new wxChoice(box, kStop);
    parity_ = new wxChoice(box, kParity);
    addRow(lines, kComPortLabel, "&COM-Port [1..256]:", comPortEdit_);
    addRow(lines, kBaudLabel, "&Baud Rate:", baud_);
    addRow(lines, kDataLabel, "D&ata Bits:", data_);
    addRow(lines, kStopLabel, "&Stop Bits:", stop_);
    addRow(lines, kParityLabel, "&Parity:", parity_);
    serial->Add(lines);
    auto* handshake = new wxStaticBoxSizer(new wxStaticBox(box, kHandshake, "Handshake"), wxVERTICAL);
    wxWindow* handshakeBox = handshake->GetStaticBox();
    xonXoff_ = new wxCheckBox(handshakeBox, kXOnXOff, "Software (&XOn/XOff)");
    rtsCts_ = new wxCheckBox(handshakeBox, kRtsCts, "Hardware (&RTS/CTS)");
    dtrDsr_ = new wxCheckBox(handshakeBox, kDtrDsr, "Hardware (&DTR/DSR)");
    for (wxCheckBox* check : {xonXoff_, rtsCts_, dtrDsr_}) {
        handshake->Add(check, 0, wxALL, 3);
    }
    serial->Add(handshake, 0, wxLEFT, 8);
    settingsBox->Add(serial, 0, wxEXPAND);
    top->Add(settingsBox, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* retriesBox = new wxStaticBoxSizer(wxVERTICAL, this, "Connection Retries");
    wxWindow* retriesParent = retriesBox->GetStaticBox();
    auto* retryRow = new wxBoxSizer(wxHORIZONTAL);
    retriesEdit_ = new wxTextCtrl(retriesParent, kRetries);
    retryRow->Add(new wxStaticText(retriesParent, wxID_ANY, "Retry to open a connection up to "), 0,
                  wxALIGN_CENTER_VERTICAL);
    retryRow->Add(retriesEdit_, 0, wxALL, 3);
    retryRow->Add(new wxStaticText(retriesParent, wxID_ANY, "times."), 0, wxALIGN_CENTER_VERTICAL);
    retriesBox->Add(retryRow);
    auto* delayRow = new wxBoxSizer(wxHORIZONTAL);
    retryDelayEdit_ = new wxTextCtrl(retriesParent, kRetryDelay);
    delayRow->Add(new wxStaticText(retriesParent, wxID_ANY, "Delay time (in ms) between connection retries:"),
                  0, wxALIGN_CENTER_VERTICAL);
    delayRow->Add(retryDelayEdit_, 0, wxALL, 3);
    retriesBox->Add(delayRow);
    recover_ =
        new CTextLeftCheckBox(retriesParent, kRecover, "Recover lost TCP/IP or Bluetooth connections:");
    retriesBox->Add(recover_, 0, wxALL, 3);
    top->Add(retriesBox, 0, wxEXPAND | wxALL, 6);

    top->Add(CreateOkCancelButtons(), 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    // The three sets share one place: the dialog keeps the size that fits the largest.
    wxSize largest;
    // Shows each set in turn and keeps the largest minimum size; an index other than 0, 1 or 2
    // shows no set. LoadSettings shows the right set afterwards.
    for (int32_t index = 0; index < static_cast<int32_t>(radios_.size()); ++index) {
        ShowInterfaceControls(index);
        largest.IncTo(top->GetMinSize());
    }
    // The largest size becomes both the client size and the minimum, so switching sets never
    // shrinks the dialog.
    SetClientSize(largest);
    SetMinClientSize(largest);
}

// Example: index 1, the TCP/IP button, gives type 5, and LoadSettings maps 5 back to index 1. Any
// other index gives -1, and OnOK never passes the stored-kind index here.
int32_t CInterfaceDialog::InterfaceIndexToType(int32_t index) {
    switch (index) {
    case 0:
        return 3;
    case 1:
        return 5;
    case 2:
        return 6;
    default:
        return -1;
    }
}

// Six bytes, most significant first, in lowercase hex: 0x00AABBCC0102 gives "00:aa:bb:cc:01:02".
// Bits above the 48th are dropped.
wxString CInterfaceDialog::FormatAddress(uint64_t address) {
    return wxString::Format(
        "%02x:%02x:%02x:%02x:%02x:%02x", static_cast<unsigned>((address >> 40) & 0xFF),
        static_cast<unsigned>((address >> 32) & 0xFF), static_cast<unsigned>((address >> 24) & 0xFF),
        static_cast<unsigned>((address >> 16) & 0xFF), static_cast<unsigned>((address >> 8) & 0xFF),
        static_cast<unsigned>(address & 0xFF));
}

bool CInterfaceDialog::TransferDataToWindow() {
    CDataExchange exchange(CDataExchange::Direction::Show);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

bool CInterfaceDialog::TransferDataFromWindow() {
    CDataExchange exchange(CDataExchange::Direction::Read);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

template <typename Member>
void CInterfaceDialog::ReadHiddenNumber(const wxTextCtrl& edit, Member& value, int64_t minimum,
                                        int64_t maximum) {
    // A hidden field is read with no message: text that is no number or is out of range leaves the
    // member as it was.
    if (const std::optional<int64_t> number = CDataExchange::ReadNumber(edit.GetValue(), minimum, maximum)) {
        value = static_cast<Member>(*number);
    }
}

void CInterfaceDialog::DoDataExchange(CDataExchange& exchange) {
    // Read first, so interfaceIndex_ already holds the new choice when a number below is refused;
    // OnInterfaceRadio restores it in that case.
    exchange.Radio(radios_, interfaceIndex_);
    // A hidden field means the TCP/IP set is not chosen, so a bad interval must not block choosing
    // another interface.
    if (exchange.IsReading() && !keepAliveTimeEdit_->IsShown()) {
        ReadHiddenNumber(*keepAliveTimeEdit_, keepAliveTime_, 1, kInt32Max);
    } else if (exchange.IsReading() && keepAlive_->GetValue()) {
        // A ticked Keep-Alive puts the interval to use, and with one out of range the connector makes
        // no keep-alive at all: a stored value is checked as a typed one.
        exchange.Number(*keepAliveTimeEdit_, keepAliveTime_, 1, kInt32Max);
    } else {
        // This branch covers showing, and reading with Keep-Alive unticked: an unedited stored
        // interval is kept even when it is out of range.
        exchange.StoredNumber(*keepAliveTimeEdit_, keepAliveTime_, 1, kInt32Max);
    }
    // The COM port follows the same rule: it is checked only while the serial set is shown and the
    // field was edited.
    if (exchange.IsReading() && !comPortEdit_->IsShown()) {
        ReadHiddenNumber(*comPortEdit_, comPort_, 1, 256);
    } else {
        exchange.StoredNumber(*comPortEdit_, comPort_, 1, 256);
    }
    // The retry fields are always shown, so they are always exchanged and kept unchecked while
    // unedited.
    exchange.StoredNumber(*retriesEdit_, retries_, 0, kInt32Max);
    exchange.StoredNumber(*retryDelayEdit_, retryDelay_, 0, kInt32Max);
}

void CInterfaceDialog::FillCombos() {
    for (const char* rate : kBaudRates) {
        baud_->Append(rate);
    }
    for (const char* bits : kDataBits) {
        data_->Append(bits);
    }
    for (const char* bits : kStopBits) {
        stop_->Append(bits);
    }
    for (const char* parity : kParityNames) {
        parity_->Append(parity);
    }
}

void CInterfaceDialog::OnInitDialog(wxInitDialogEvent&) {
    wxBusyCursor busy;
    // The lists must be filled before LoadSettings selects entries in them.
    FillCombos();
    LoadSettings();
}

wxWindow* CInterfaceDialog::InitialFocus() {
    // The refused field keeps the focus its message gave it, as at OK: the only one the opening can
    // refuse is the interval of a ticked Keep-Alive, every other stored value being taken unchecked.
    if (refusedAtOpening_) {
        return keepAliveTimeEdit_;
    }
    // The chosen interface's button, where a radio group keeps its focus: a blank typed at once
    // leaves the choice as it is. With none of the three chosen, the first one has it, unchosen.
    if (interfaceIndex_ != kStoredKindIndex) {
        return radios_[static_cast<std::size_t>(interfaceIndex_)];
    }
    return CKeyboardDialog::InitialFocus();
}

void CInterfaceDialog::LoadSettings() {
    // Maps the stored type to a button index. For Bluetooth the device search runs now, before the
    // list is searched for the stored address.
    switch (settings_.IOType) {
    case 5:
        interfaceIndex_ = 1;
        break;
    case 6:
        interfaceIndex_ = 2;
        SearchBluetoothDevices();
        break;
    case 3:
        interfaceIndex_ = 0;
        break;
    default:
        // A kind the dialog does not offer (none, test device, file, parallel port) stays until the
        // operator picks one of the three.
        interfaceIndex_ = kStoredKindIndex;
        break;
    }
    ShowInterfaceControls(interfaceIndex_);
    // Set before the exchange below shows it; TransferDataToWindow also checks the matching
    // button, which is the hidden one for a kind the dialog does not offer.
    comPort_ = static_cast<uint32_t>(settings_.COMPort);
    TransferDataToWindow();

    // Example: a stored stop-bits text "1.5" passes over "1" and selects "1.5"; a stored text that
    // begins no entry leaves the list unselected.
    baud_->SetSelection(CDataExchange::FindPrefix(*baud_, ToWx(settings_.Baud)));
    data_->SetSelection(CDataExchange::FindPrefix(*data_, ToWx(settings_.Data)));
    stop_->SetSelection(CDataExchange::FindPrefix(*stop_, ToWx(settings_.Stop)));
    int parity = wxNOT_FOUND;
    // Only a one-character stored parity can match: "N" selects "None", and anything else leaves
    // no selection.
    for (std::size_t i = 0; i < std::size(kParityLetters); ++i) {
        if (settings_.Parity.GetLength() == 1 && settings_.Parity.c_str()[0] == kParityLetters[i]) {
            parity = static_cast<int>(i);
        }
    }
    parity_->SetSelection(parity);

    // ChangeValue sends no text event.
    host_->ChangeValue(ToWx(settings_.Host));
    service_->ChangeValue(ToWx(settings_.Service));
    bthHost_->ChangeValue(ToWx(settings_.BTHHost));
    bthService_->ChangeValue(ToWx(settings_.BTHService));

    keepAlive_->SetValue(settings_.KeepAlive != 0);
    EnableKeepAliveTime(settings_.KeepAlive != 0);
    xonXoff_->SetValue(settings_.XOnXOff != 0);
    rtsCts_->SetValue(settings_.RtsCts != 0);
    dtrDsr_->SetValue(settings_.DtrDsr != 0);
    recover_->SetValue(settings_.Recover != 0);

    // Only the found devices are compared, and as text against FormatAddress, so a stored address
    // matches only in its lowercase colon form. The placeholder entry is skipped.
    const wxString chosen = ToWx(settings_.BTHHost);
    for (unsigned int i = 0; i < devices_->GetCount(); ++i) {
        const intptr_t position = CDataExchange::ItemData(*devices_, static_cast<int>(i));
        if (position != kNoDevice &&
            FormatAddress(addresses_[static_cast<std::size_t>(position)]) == chosen) {
            devices_->SetSelection(static_cast<int>(i));
            break;
        }
    }
    // A stored value out of range is reported now, not only at OK.
    refusedAtOpening_ = !TransferDataFromWindow();
}

void CInterfaceDialog::ShowInterfaceControls(int32_t index) {
    const auto show = [this](std::span<const int> ids, bool visible) {
        for (int id : ids) {
            FindWindow(id)->Show(visible);
        }
    };
    show(kSerialIds, index == 0);
    show(kTcpIds, index == 1);
    show(kBluetoothIds, index == 2);
    // Recovery applies only to TCP/IP and Bluetooth, so the box is greyed for serial and for the
    // stored-kind index.
    recover_->Enable(index == 1 || index == 2);
    // Layout repacks the sizers after the sets change visibility.
    Layout();
}

void CInterfaceDialog::EnableKeepAliveTime(bool enable) {
    keepAliveTimeEdit_->Enable(enable);
}

BluetoothSearchResult CInterfaceDialog::RunSearchWhileBusy() {
    // The search takes seconds. It runs on a worker while the operator waits, unable to act, and
    // only drawing goes on: work queued for the program waits until the list is filled, as it would
    // behind a blocked interface thread.
    const PendingEventsSuspended suspended;
    // The guards are destroyed in reverse order. The busy info goes and the disabler re-enables
    // the windows before FocusKept restores the focus, since a disabled window could not take it;
    // the queue resumes last.
    wxBusyCursor busy;
    const FocusKept focus;
    wxWindowDisabler disabler;
    // The info window stays over this dialog until the function returns.
    wxBusyInfo info("Searching for Bluetooth devices...", this);
    std::future<BluetoothSearchResult> found =
        std::async(std::launch::async, [this] { return search_.Search(); });
    // A nested loop keeps drawing and timer events running while the disabler blocks input.
    wxGUIEventLoop loop;
    // A timer, since it is called straight from the loop, not through the suspended queue.
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&found, &loop](wxTimerEvent&) {
        // wait_for with zero time only asks whether the result is there, so the timer never blocks
        // the loop.
        if (found.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            loop.Exit();
        }
    });
    poll.Start(kSearchPollMs);
    loop.Run();
    // The future is ready here, so get returns at once.
    return found.get();
}

int32_t CInterfaceDialog::SearchBluetoothDevices() {
    // The old entries go first. On failure a single disabled placeholder entry holds kNoDevice, so
    // no address is ever taken from it.
    devices_->Clear();
    const BluetoothSearchResult result = RunSearchWhileBusy();
    if (result.error != 0) {
        devices_->Append("No devices available!", reinterpret_cast<void*>(kNoDevice));
        devices_->SetSelection(0);
        devices_->Disable();
        return result.error;
    }
    // A previous failure left the list disabled, so a successful search enables it again.
    devices_->Enable();
    for (const BluetoothDevice& device : result.devices) {
        // Each entry's client data is the position its address will have in addresses_, taken
        // before the push.
        devices_->Append(wxString::FromUTF8(device.name), reinterpret_cast<void*>(addresses_.size()));
        addresses_.push_back(device.address);
    }
    // An empty result leaves an empty, enabled list.
    return 0;
}

void CInterfaceDialog::OnInterfaceRadio(wxCommandEvent&) {
    const int32_t previous = interfaceIndex_;
    // The event arrives after the new button is checked. Example: with TCP/IP chosen, Keep-Alive
    // ticked and interval 0, choosing Serial refuses the interval, so the TCP/IP button is checked
    // again and its set stays shown.
    if (!TransferDataFromWindow()) {
        interfaceIndex_ = previous;
        radios_[static_cast<std::size_t>(previous)]->SetValue(true);
        return;
    }
    ShowInterfaceControls(interfaceIndex_);
    if (interfaceIndex_ == 2) {
        // Each change to Bluetooth searches afresh.
        SearchBluetoothDevices();
    }
}

void CInterfaceDialog::OnKeepAlive(wxCommandEvent&) {
    // Only enables or greys the interval; its value is checked when it is read.
    EnableKeepAliveTime(keepAlive_->GetValue());
}

void CInterfaceDialog::OnBluetoothDeviceSelected(wxCommandEvent&) {
    const int selection = devices_->GetSelection();
    if (selection == wxNOT_FOUND) {
        return;
    }
    const intptr_t position = CDataExchange::ItemData(*devices_, selection);
    // The placeholder of a failed search has no address.
    if (position == kNoDevice) {
        return;
    }
    bthHost_->SetValue(FormatAddress(addresses_[static_cast<std::size_t>(position)]));
    bthService_->SetValue("0");
}

void CInterfaceDialog::OnOK(wxCommandEvent&) {
    // Read before the transfer, so a document that was already modified stays modified.
    const bool wasModified = document_.IsModified();
    if (!TransferDataFromWindow()) {
        return;
    }
    CSettingsWriter writer;
    // The hidden button keeps the stored kind unchanged; each of the three buttons stores its own
    // type.
    writer.Store(settings_.IOType, interfaceIndex_ == kStoredKindIndex
                                       ? settings_.IOType
                                       : InterfaceIndexToType(interfaceIndex_));
    // A list with no selection keeps its stored value.
    if (baud_->GetSelection() != wxNOT_FOUND) {
        writer.Store(settings_.Baud, ChoiceText(*baud_));
    }
    // The COM port is stored even while another interface is chosen; its member holds the accepted
    // value or the kept one.
    writer.Store(settings_.COMPort, static_cast<int32_t>(comPort_));
    if (data_->GetSelection() != wxNOT_FOUND) {
        writer.Store(settings_.Data, ChoiceText(*data_));
    }
    if (stop_->GetSelection() != wxNOT_FOUND) {
        writer.Store(settings_.Stop, ChoiceText(*stop_));
    }
    if (const int parity = parity_->GetSelection(); parity != wxNOT_FOUND) {
        // parity indexes kParityLetters, which has one letter for each entry of the parity list.
        writer.Store(settings_.Parity, plx::CAStr(kParityLetters[parity]));
    }
    writer.Store(settings_.Host, EditText(*host_));
    writer.Store(settings_.Service, EditText(*service_));
    writer.Store(settings_.KeepAlive, keepAlive_->GetValue() ? 1 : 0);
    // keepAliveTime_ holds the last value that was accepted or kept, possibly read with no message
    // from a hidden field.
    writer.Store(settings_.KeepAliveTime, keepAliveTime_);
    writer.Store(settings_.BTHHost, EditText(*bthHost_));
    writer.Store(settings_.BTHService, EditText(*bthService_));
    writer.Store(settings_.XOnXOff, xonXoff_->GetValue() ? 1 : 0);
    writer.Store(settings_.DtrDsr, dtrDsr_->GetValue() ? 1 : 0);
    writer.Store(settings_.RtsCts, rtsCts_->GetValue() ? 1 : 0);
    writer.Store(settings_.Recover, recover_->GetValue() ? 1 : 0);
    writer.Store(settings_.ConnectionRetries, retries_);
    writer.Store(settings_.ConnectionRetryDelay, retryDelay_);
    document_.Modify(wasModified || writer.Changed());
    EndModal(wxID_OK);
}
