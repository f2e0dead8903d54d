/*
 * Registers the hook for the object's lifetime and, once the host is ending, answers each dialog
 * before it can show.
 */
#include "app/shell/EndingProgramDialogs.h"

#include "app/shell/MessageOnStderr.h"
#include "platform/sync/HostEnding.h"

#include <wx/msgdlg.h>

CEndingProgramDialogs::CEndingProgramDialogs() {
    Register();
}

CEndingProgramDialogs::~CEndingProgramDialogs() {
    Unregister();
}

int CEndingProgramDialogs::Enter(wxDialog* dialog) {
    if (!platform::IsHostEnding()) {
        // wxID_NONE lets the dialog show and run as usual.
        return wxID_NONE;
    }
    const auto* box = dynamic_cast<const wxMessageDialogBase*>(dialog);
    if (box == nullptr) {
        return wxID_CANCEL;
    }
    TellOnStderr(*box);
    const long style = box->GetMessageDialogStyle();
    if ((style & wxYES_NO) != 0) {
        return wxID_NO;
    }
    return (style & wxCANCEL) != 0 ? wxID_CANCEL : wxID_OK;
}
