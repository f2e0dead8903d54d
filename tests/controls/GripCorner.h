#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

// Where a resizing dialog's size grip sits on the screen: the bottom-right square of its client
// area, a vertical scroll bar wide and a horizontal one high.
wxRect GripOnScreen(const wxWindow& dialog);
// How many pixels differ from the top-left one (which the grip never covers).
int InkIn(const wxImage& corner);
