#pragma once

#include <wx/modalhook.h>

// Once a termination signal came, the program shows no dialog or message box of its own: nobody may
// be there to answer, and the box would hold the end for ever. A message box answers No where it
// has that button, else Cancel, else OK (so a question leaves things as they are, and a save
// question leaves the document unsaved, as the signal's close does), and its text goes to stderr; any
// other dialog answers Cancel. A box open before the signal stays open until it is answered. The
// questions whose No would go on with the acquisition ask nothing once the program is ending, before
// they get here. Main thread; active while the object lives.
class CEndingProgramDialogs final : public wxModalDialogHook {
public:
    CEndingProgramDialogs();
    ~CEndingProgramDialogs() override;
    CEndingProgramDialogs(const CEndingProgramDialogs&) = delete;
    CEndingProgramDialogs& operator=(const CEndingProgramDialogs&) = delete;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};
