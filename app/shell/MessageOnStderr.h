#pragma once

class wxMessageDialogBase;

// A message box's text, title left out, as one line "dravik: <text>" of stderr: for a box that
// nobody may be there to read.
void TellOnStderr(const wxMessageDialogBase& box);
