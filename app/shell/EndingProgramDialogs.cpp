#include "app/shell/EndingProgramDialogs.h"

#include "platform/sync/HostEnding.h"

#include <wx/msgdlg.h>

#include <cstdio>

namespace {

// The box's text on one line of stderr.
void Tell(const wxMessageDialogBase& box) {
    wxString text = box.GetMessage();
    if (!box.GetExtendedMessage().empty()) {
        text += "\n" + box.GetExtendedMessage();
    }
    text.Replace("\n", " ");
    std::fprintf(stderr, "dravik: %s\n", text.utf8_str().data());
}

} // namespace

CEndingProgramDialogs::CEndingProgramDialogs() {
    Register();
}

CEndingProgramDialogs::~CEndingProgramDialogs() {
    Unregister();
}

int CEndingProgramDialogs::Enter(wxDialog* dialog) {
    if (!platform::IsHostEnding()) {
        return wxID_NONE;
    }
    const auto* box = dynamic_cast<const wxMessageDialogBase*>(dialog);
    if (box == nullptr) {
        return wxID_CANCEL;
    }
    Tell(*box);
    const long style = box->GetMessageDialogStyle();
    if ((style & wxYES_NO) != 0) {
        return wxID_NO;
    }
    return (style & wxCANCEL) != 0 ? wxID_CANCEL : wxID_OK;
}
