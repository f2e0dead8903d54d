#pragma once

#include "connector/pages/PropertyPageImpl.h"

#include <string>

// The "Connection" page: the I/O type and, by type, the port and serial settings, the host or
// address and service, or the file. Only the fields of the chosen type are shown; the port list,
// the host or address edit and the file edit share one place.
class CPropConnection final : public PropertyPageImpl<CPropConnection> {
public:
    static constexpr PageKind kKind = PageKind::Connection;
    static constexpr int kTitleId = VarnexStringId::ConnectionTitle;
    static constexpr int kDescriptionId = VarnexStringId::ConnectionDescription;

    // Control ids of the page's window.
    enum ControlId : int {
        kXOnXOffCheck = 201,
        kPortList = 202,
        kBaudList = 203,
        kDataList = 204,
        kStopList = 205,
        kParityList = 206,
        kRtsCtsCheck = 207,
        kDtrDsrCheck = 208,
        kPortLabel = 209,
        kBaudLabel = 210,
        kDataLabel = 211,
        kStopLabel = 212,
        kParityLabel = 213,
        kProtocolGroup = 214,
        kIOTypeLabel = 215,
        kIOTypeList = 216,
        kAddressLabel = 217,
        kHostEdit = 219,
        kChooseFileButton = 220,
        kHostLabel = 221,
        kServiceLabel = 222,
        kServiceEdit = 223,
        kFileEdit = 224,
        kFileLabel = 225,
        kAboutButton = 226,
    };

    static PageProperties Properties();

    void AfterLoad(DISPID dispid);
    void ShowValue(DISPID dispid);
    void ShowLists();

    // IPageEvents
    void OnSelected(int id, int index) override;
    void OnTextChanged(int id, const std::u16string& text) override;
    void OnClicked(int id, bool checked) override;

private:
    LONG CurrentType() const;
    // The port list entry that equals the loaded Device, ignoring case; -1 for none.
    int LoadedPortIndex(LONG ioType) const;
    // Shows the fields of an I/O type and fills the port list for it.
    void ShowControls(LONG ioType);
    // Whether the I/O type shows a field for the Device: the port list or the file edit.
    static bool ShowsDevice(LONG ioType);
    // What the field of the I/O type shows now: the port selected, the file text, or nothing.
    std::u16string ShownDevice(LONG ioType) const;

    // The text of the file edit, kept apart from Device, which follows it only for the File type.
    std::u16string fileText_;
};
