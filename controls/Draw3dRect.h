#pragma once

class wxColour;
class wxDC;
class wxRect;

// A one-pixel frame just inside `rect`: the top and left lines in one colour, the bottom and
// right lines in the other. Filled, not stroked, so that no pixel is blended.
void Draw3dRect(wxDC& dc, const wxRect& rect, const wxColour& topLeft, const wxColour& bottomRight);
