/*
 * Joins a message box's main and extended text, turns newlines into spaces, and prints one
 * prefixed UTF-8 line to stderr.
 */
#include "app/shell/MessageOnStderr.h"

#include <wx/msgdlg.h>

#include <cstdio>

void TellOnStderr(const wxMessageDialogBase& box) {
    wxString text = box.GetMessage();
    if (!box.GetExtendedMessage().empty()) {
        text += "\n" + box.GetExtendedMessage();
    }
    text.Replace("\n", " ");
    std::fprintf(stderr, "dravik: %s\n", text.utf8_str().data());
}
