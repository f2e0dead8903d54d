#pragma once

#include <wx/string.h>

#include <string>

// Opens an address or file with the desktop's handler (xdg-open, never through a shell) without
// waiting for it; when the opener cannot start or fails, `failure` is shown in a message box.
void OpenOnDesktop(const std::string& target, const wxString& failure);
