#pragma once

#include "controls/ResizingFormView.h"

class wxButton;
class CProtocolList;
class wxStaticText;
class wxTextCtrl;

// The acquisition view's form: the summary texts, the protocol list, the status text and the
// buttons, each under its control id (the buttons' ids are commands, app/CommandIds.h). The
// protocol takes what the window grows by; the buttons keep to the lower right corner.
class CDravikForm : public CResizingFormView {
public:
    enum ControlId {
        IDC_PROTOCOL = 1000,
        IDC_START_TIME = 1001,
        IDC_PACKET_COUNT = 1006,
        IDC_NEXT_LOG_FILE = 1008,
        IDC_STATUS = 1017,
        IDC_SUMMARY_GROUP = 1082,
        IDC_PROTOCOL_GROUP = 1083,
    };

    explicit CDravikForm(wxWindow* parent);

    // Fits the frame around the form and anchors the children; once, for the first document.
    void OnInitialUpdate() override;
    // Gives the keyboard to the Start button, the form's first control that does something with a
    // key: the next log file's name before it is there to be read, and the protocol list answers
    // no key until a line is chosen with the mouse.
    void FocusFirstControl();

    wxButton* startButton;
    CProtocolList* protocol;
    wxStaticText* startTime;
    wxStaticText* packetCount;
    wxTextCtrl* nextLogFile;
    wxStaticText* status;
    wxButton* testDataButton;
};
