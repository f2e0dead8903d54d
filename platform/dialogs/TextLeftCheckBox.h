#pragma once

#include <wx/checkbox.h>

// A check box with its text on the left of the box, as the toolkit's own check box: the letter of
// its text ticks it and the focus ring surrounds the text. The toolkit's text-left style
// (wxALIGN_RIGHT) sets a label of its own beside a check box without text, so that the label's
// letter has no target and the focus ring, with no text to surround, shows nowhere.
class CTextLeftCheckBox : public wxCheckBox {
public:
    CTextLeftCheckBox(wxWindow* parent, wxWindowID id, const wxString& label);

    // The dialog's direction: only the box and its text change places inside the control. wx would
    // mirror the screen coordinates of a control that the toolkit lays out the other way round,
    // and report it beside where it shows.
    wxLayoutDirection GetLayoutDirection() const override;
};
