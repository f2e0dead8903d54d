#pragma once

#include <string_view>

class wxWindow;

// A message box of the program (caption "Calvaro Dravik") with the buttons, icon and default
// button of the system message box flags (the MB_ constants); returns the MB_RET_ value of the
// button pressed. A box closed without a button (Escape, the window manager's close) answers as
// UnansweredScriptMessageBoxResult says.
int ShowScriptMessageBox(wxWindow* parent, std::string_view ansiText, int flags);

// The MB_RET_ value of a box with these flags that nobody answers with a button, closed or never
// shown: one of its own answers, the one that goes no further. Cancel where the box has one, No
// for Yes/No, Abort for Abort/Retry/Ignore, and OK, the only answer, for an OK box.
int UnansweredScriptMessageBoxResult(int flags);
