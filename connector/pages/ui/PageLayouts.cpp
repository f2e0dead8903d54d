/*
 * Builds the controls of the Connection and Transmission pages inside a page window, each under
 * its page's ControlId so that it can later be found by id. Both layouts share one shape: an
 * untitled static box holding a two-column grid of labelled fields beside a second group. The page
 * is then given a minimum of 271 x 136 dialog units and sized to its best size. The Connection
 * layout stacks four alternative labels and fields in one grid row; showing and hiding them by id
 * decides which of them take space.
 */
#include "connector/pages/ui/PageLayouts.h"

#include "connector/pages/PropConnection.h"
#include "connector/pages/PropTransmission.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using Conn = CPropConnection::ControlId;
using Trans = CPropTransmission::ControlId;

constexpr int kGap = 5;

// 271 x 136 dialog units, converted with the page's own font and used as its minimum size.
wxSize PageSize(wxWindow& page) {
    return page.ConvertDialogToPixels(wxSize(271, 136));
}

// One labelled row of a two-column grid; the field takes what the column grows by.
void AddRow(wxFlexGridSizer& grid, wxWindow* label, wxWindow* field) {
    grid.Add(label, wxSizerFlags().CentreVertical());
    grid.Add(field, wxSizerFlags().Expand());
}

// An item inside a group box, kept off its frame.
wxSizerFlags InGroup() {
    return wxSizerFlags().Border(wxALL, kGap);
}

// Two columns with kGap between rows and between columns; only column 1, the fields, grows, so the
// labels keep their natural width.
wxFlexGridSizer* NewGrid() {
    auto* grid = new wxFlexGridSizer(2, kGap, kGap);
    grid->AddGrowableCol(1);
    return grid;
}

} // namespace

void BuildConnectionLayout(wxWindow& page) {
    // The frame's static box has no title, and the controls are parented to that box rather than
    // to the page.
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, &page);
    wxWindow* box = frame->GetStaticBox();
    auto* grid = NewGrid();
    // The ampersand in each label marks its mnemonic letter.
    AddRow(*grid, new wxStaticText(box, Conn::kIOTypeLabel, "&I/O Type:"),
           new wxChoice(box, Conn::kIOTypeList));

    // The port list, the host or address edit and the file edit with its button share one place.
    auto* slotLabels = new wxBoxSizer(wxVERTICAL);
    // All four labels share one vertical sizer in the label column; sizers give hidden windows no
    // space, so the row fits only the labels that are shown.
    slotLabels->Add(new wxStaticText(box, Conn::kPortLabel, "&Port:"));
    slotLabels->Add(new wxStaticText(box, Conn::kHostLabel, "&Host:"));
    slotLabels->Add(new wxStaticText(box, Conn::kAddressLabel, "&Address:"));
    slotLabels->Add(new wxStaticText(box, Conn::kFileLabel, "&File:"));
    auto* slotFields = new wxBoxSizer(wxHORIZONTAL);
    // Each field has proportion 1, so whichever fields are shown split the row's width, while the
    // button keeps its exact-fit size.
    slotFields->Add(new wxChoice(box, Conn::kPortList), wxSizerFlags(1));
    slotFields->Add(new wxTextCtrl(box, Conn::kHostEdit), wxSizerFlags(1));
    slotFields->Add(new wxTextCtrl(box, Conn::kFileEdit), wxSizerFlags(1));
    slotFields->Add(
        new wxButton(box, Conn::kChooseFileButton, "&...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
        wxSizerFlags().Border(wxLEFT, kGap));
    // Added directly rather than through AddRow, because these cells hold sizers and not windows.
    grid->Add(slotLabels, wxSizerFlags().CentreVertical());
    grid->Add(slotFields, wxSizerFlags().Expand());

    AddRow(*grid, new wxStaticText(box, Conn::kServiceLabel, "&Service/Port:"),
           new wxTextCtrl(box, Conn::kServiceEdit));
    AddRow(*grid, new wxStaticText(box, Conn::kBaudLabel, "&Baud Rate:"), new wxChoice(box, Conn::kBaudList));
    AddRow(*grid, new wxStaticText(box, Conn::kDataLabel, "&Data Bits:"), new wxChoice(box, Conn::kDataList));
    AddRow(*grid, new wxStaticText(box, Conn::kStopLabel, "&Stop Bits:"), new wxChoice(box, Conn::kStopList));
    AddRow(*grid, new wxStaticText(box, Conn::kParityLabel, "&Parity:"),
           new wxChoice(box, Conn::kParityList));

    // The group's box is created explicitly so that it carries kProtocolGroup and can be addressed
    // by id.
    auto* protocol =
        new wxStaticBoxSizer(new wxStaticBox(box, Conn::kProtocolGroup, "&Protocol"), wxVERTICAL);
    wxWindow* protocolBox = protocol->GetStaticBox();
    protocol->Add(new wxCheckBox(protocolBox, Conn::kXOnXOffCheck, "Software (&XOn/XOff)"), InGroup());
    protocol->Add(new wxCheckBox(protocolBox, Conn::kRtsCtsCheck, "Hardware (&RTS/CTS)"), InGroup());
    protocol->Add(new wxCheckBox(protocolBox, Conn::kDtrDsrCheck, "Hardware (&DTR/DSR)"), InGroup());

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(grid, wxSizerFlags(1).Expand());
    // Aligned to the top, the protocol group keeps its natural height instead of stretching with
    // the grid.
    columns->Add(protocol, wxSizerFlags().Border(wxLEFT, kGap * 2).Top());
    frame->Add(columns, wxSizerFlags(1).Expand().Border(wxALL, kGap));
    // The About button sits below both columns, against the frame's right edge.
    frame->Add(new wxButton(box, Conn::kAboutButton, "&About..."),
               wxSizerFlags().Right().Border(wxALL, kGap));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(frame, wxSizerFlags(1).Expand().Border(wxALL, kGap));
    page.SetSizer(top);
    // The minimum is the full page size in dialog units; the size is then whatever the sizer
    // reports as best.
    page.SetMinSize(PageSize(page));
    page.SetSize(page.GetBestSize());
}

void BuildTransmissionLayout(wxWindow& page) {
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, &page);
    wxWindow* box = frame->GetStaticBox();
    auto* grid = NewGrid();
    // The labels on this page take wxID_ANY, unlike the Connection labels, which have their own
    // ids.
    AddRow(*grid, new wxStaticText(box, wxID_ANY, "&No. of Bytes:"),
           new wxTextCtrl(box, Trans::kNoOfBytesEdit));
    auto* timeout = new wxBoxSizer(wxHORIZONTAL);
    timeout->Add(new wxTextCtrl(box, Trans::kTimeoutEdit), wxSizerFlags(1));
    timeout->Add(new wxCheckBox(box, Trans::kInfiniteCheck, "&Infinite"),
                 wxSizerFlags().CentreVertical().Border(wxLEFT, kGap));
    grid->Add(new wxStaticText(box, wxID_ANY, "&Timeout:"), wxSizerFlags().CentreVertical());
    grid->Add(timeout, wxSizerFlags().Expand());
    AddRow(*grid, new wxStaticText(box, wxID_ANY, "Data P&refix:"),
           new wxComboBox(box, Trans::kPrefixList, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          nullptr, wxCB_DROPDOWN));
    AddRow(*grid, new wxStaticText(box, wxID_ANY, "Data P&ostfix:"),
           new wxComboBox(box, Trans::kPostfixList, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          nullptr, wxCB_DROPDOWN));
    // An empty cell in the label column lines the checkbox up under the fields.
    grid->AddSpacer(0);
    grid->Add(new wxCheckBox(box, Trans::kSendKeyStrokesCheck, "&Send Keystrokes"));

    auto* delimiter = new wxStaticBoxSizer(wxVERTICAL, box, "Delimiter Options");
    wxWindow* delimiterBox = delimiter->GetStaticBox();
    delimiter->Add(new wxCheckBox(delimiterBox, Trans::kUseDelimiterCheck, "&Use Delimiter"), InGroup());
    auto* delimiterRow = new wxBoxSizer(wxHORIZONTAL);
    delimiterRow->Add(new wxStaticText(delimiterBox, wxID_ANY, "&Delimiter:"),
                      wxSizerFlags().CentreVertical().Border(wxRIGHT, kGap));
    delimiterRow->Add(new wxTextCtrl(delimiterBox, Trans::kDelimiterEdit), wxSizerFlags(1));
    // Expand lets the delimiter edit widen with its group.
    delimiter->Add(delimiterRow, InGroup().Expand());
    delimiter->Add(new wxCheckBox(delimiterBox, Trans::kIncludeDelimiterCheck, "In&clude Delimiter"),
                   InGroup());

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(grid, wxSizerFlags(1).Expand());
    // Unlike the Connection page, both columns take proportion 1 and split the width between them.
    columns->Add(delimiter, wxSizerFlags(1).Border(wxLEFT, kGap * 2).Top());
    frame->Add(columns, wxSizerFlags(1).Expand().Border(wxALL, kGap));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(frame, wxSizerFlags(1).Expand().Border(wxALL, kGap));
    page.SetSizer(top);
    page.SetMinSize(PageSize(page));
    page.SetSize(page.GetBestSize());
}
