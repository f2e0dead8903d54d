/*
 * Builds the acquisition form from fixed dialog-unit rectangles, and on the first initial update
 * ties each child to the form's edges so resizing keeps the layout. The constructor only creates
 * and places the controls, keeping the ones the view updates in public pointers. OnInitialUpdate
 * then anchors them by control id.
 */
#include "app/view/DravikForm.h"

#include "app/CommandIds.h"
#include "app/view/ProtocolList.h"

#include <wx/button.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The form's size and places in dialog units.
const wxSize kFormSize(372, 214);

} // namespace

// The size goes through the parent's dialog units, since the form's own conversion only works once
// its base window exists; the lambdas below use the form's own.
CDravikForm::CDravikForm(wxWindow* parent)
    : CResizingFormView(parent, wxID_ANY, wxDefaultPosition, parent->ConvertDialogToPixels(kFormSize)) {
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int width, int height) { return ConvertDialogToPixels(wxSize(width, height)); };

    new wxStaticBox(this, IDC_SUMMARY_GROUP, "Dravik Summary", at(7, 4), size(300, 56));
    new wxStaticText(this, wxID_ANY, "Started at:", at(14, 17), size(80, 9));
    startTime = new wxStaticText(this, IDC_START_TIME, "---", at(100, 17), size(200, 9));
    new wxStaticText(this, wxID_ANY, "Received data packets:", at(14, 29), size(84, 9));
    packetCount = new wxStaticText(this, IDC_PACKET_COUNT, "000", at(100, 29), size(200, 9));
    new wxStaticText(this, wxID_ANY, "Next Logfile:", at(14, 42), size(80, 9));
    nextLogFile = new wxTextCtrl(this, IDC_NEXT_LOG_FILE, "---", at(100, 40), size(200, 13), wxTE_READONLY);

    new wxStaticBox(this, IDC_PROTOCOL_GROUP, "Protocol", at(7, 63), size(300, 128));
    protocol = new CProtocolList(this, IDC_PROTOCOL, at(14, 75), size(286, 110));

    status = new wxStaticText(this, IDC_STATUS, "Stopped...", at(7, 197), size(300, 11), wxBORDER_SUNKEN);

    startButton = new wxButton(this, command_ids::IDC_START, "&Start", at(315, 137), size(50, 14));
    testDataButton =
        new wxButton(this, command_ids::IDC_TEST_DATA, "Test &Data...", at(315, 155), size(50, 14));
    // Stays disabled until the view enables it on a started acquisition; it is disabled again on
    // close.
    testDataButton->Disable();
    new wxButton(this, command_ids::IDC_CLEAR, "&Clear", at(315, 173), size(50, 14));
    new wxButton(this, command_ids::IDC_EXIT, "&Exit", at(315, 191), size(50, 14));
}

void CDravikForm::OnInitialUpdate() {
    CResizingFormView::OnInitialUpdate();
    // The summary group only widens; the protocol group and list grow both ways, and the status
    // line moves down while widening.
    AddAnchor(IDC_SUMMARY_GROUP, ANCHOR_SIZE_X);
    AddAnchor(IDC_PROTOCOL_GROUP, ANCHOR_SIZE_X | ANCHOR_SIZE_Y);
    AddAnchor(IDC_PROTOCOL, ANCHOR_SIZE_X | ANCHOR_SIZE_Y);
    AddAnchor(IDC_STATUS, ANCHOR_MOVE_Y | ANCHOR_SIZE_X);
    // Each button keeps its distance to the lower right corner: at x 315 with width 50 in the
    // 372-wide form, it stays 7 units from the right edge.
    for (const int button : {command_ids::IDC_START, command_ids::IDC_TEST_DATA, command_ids::IDC_CLEAR,
                             command_ids::IDC_EXIT}) {
        AddAnchor(button, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    }
}

void CDravikForm::FocusFirstControl() {
    startButton->SetFocus();
}
