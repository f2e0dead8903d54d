#pragma once

#include "config_ui/dialogs/BluetoothSearch.h"
#include "platform/dialogs/KeyboardDialog.h"

#include <array>
#include <cstdint>
#include <vector>

class CDataExchange;
class CVarnexSettings;
class wxCheckBox;
class wxChoice;
class wxDocument;
class wxRadioButton;
class wxTextCtrl;

// The "Interface" dialog: how the connector reaches the device (serial port, TCP/IP or
// Bluetooth) and the connection settings of a document. A document whose device kind is none of
// the three keeps it, with no interface chosen, until the operator chooses one. OK writes all of
// them back, marking the document modified when a value changed; Cancel writes nothing.
class CInterfaceDialog : public CKeyboardDialog {
public:
    CInterfaceDialog(CVarnexSettings& settings, wxDocument& document, IBluetoothSearch& search,
                     wxWindow* parent);

    // The device kind of a radio index: 0 serial (3), 1 TCP/IP (5), 2 Bluetooth (6), else -1.
    static int32_t InterfaceIndexToType(int32_t index);
    // A 48-bit device address as the connector takes it: "xx:xx:xx:xx:xx:xx", lower case.
    static wxString FormatAddress(uint64_t address);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

protected:
    wxWindow* InitialFocus() override;

private:
    void CreateControls();
    void FillCombos();
    void LoadSettings();
    void ShowInterfaceControls(int32_t index);
    void EnableKeepAliveTime(bool enable);
    // Fills the device list from a new search; 0, or the search's error code.
    int32_t SearchBluetoothDevices();
    BluetoothSearchResult RunSearchWhileBusy();
    void DoDataExchange(CDataExchange& exchange);
    // A number field whose controls are hidden: read without a message, keeping its value when the
    // text is refused, so a stored value out of range in a set that is not shown never blocks OK.
    template <typename Member>
    static void ReadHiddenNumber(const wxTextCtrl& edit, Member& value, int64_t minimum, int64_t maximum);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnInterfaceRadio(wxCommandEvent& event);
    void OnKeepAlive(wxCommandEvent& event);
    void OnBluetoothDeviceSelected(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CVarnexSettings& settings_;
    wxDocument& document_;
    IBluetoothSearch& search_;
    int32_t interfaceIndex_ = 0;
    bool refusedAtOpening_ = false;
    int32_t keepAliveTime_;
    uint32_t comPort_ = 0;
    int32_t retries_;
    int32_t retryDelay_;
    // Only ever appended to: the device list's item data are positions in it.
    std::vector<uint64_t> addresses_;

    // The radio index that keeps the document's device kind: a button of the group never shown.
    static constexpr int32_t kStoredKindIndex = 3;
    std::array<wxRadioButton*, 4> radios_{};
    wxChoice* devices_ = nullptr;
    wxTextCtrl* bthHost_ = nullptr;
    wxTextCtrl* bthService_ = nullptr;
    wxTextCtrl* host_ = nullptr;
    wxTextCtrl* service_ = nullptr;
    wxCheckBox* keepAlive_ = nullptr;
    wxTextCtrl* keepAliveTimeEdit_ = nullptr;
    wxTextCtrl* comPortEdit_ = nullptr;
    wxChoice* baud_ = nullptr;
    wxChoice* data_ = nullptr;
    wxChoice* stop_ = nullptr;
    wxChoice* parity_ = nullptr;
    wxCheckBox* xonXoff_ = nullptr;
    wxCheckBox* rtsCts_ = nullptr;
    wxCheckBox* dtrDsr_ = nullptr;
    wxTextCtrl* retriesEdit_ = nullptr;
    wxTextCtrl* retryDelayEdit_ = nullptr;
    wxCheckBox* recover_ = nullptr;
};
