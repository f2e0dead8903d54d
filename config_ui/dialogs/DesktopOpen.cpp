#include "config_ui/dialogs/DesktopOpen.h"

#include "app/ProgramTitle.h"
#include "platform/errors/LastError.h"
#include "platform/system/ShellOpen.h"

#include <wx/msgdlg.h>

void OpenOnDesktop(const std::string& target, const wxString& failure) {
    // The outcome arrives after the dialog that asked may have gone, so the message has no parent.
    const auto report = [failure](uint32_t error) {
        if (error != 0) {
            wxMessageBox(failure, kProgramTitle, wxOK | wxICON_EXCLAMATION);
        }
    };
    if (!platform::ShellOpen(target, report)) {
        report(platform::GetLastError());
    }
}
