/*
 * Draws the four edges as one-pixel filled rectangles, top and left first, then right and bottom.
 */
#include "controls/Draw3dRect.h"

#include <wx/dc.h>

void Draw3dRect(wxDC& dc, const wxRect& rect, const wxColour& topLeft, const wxColour& bottomRight) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(topLeft));
    dc.DrawRectangle(rect.x, rect.y, rect.width - 1, 1);
    dc.DrawRectangle(rect.x, rect.y, 1, rect.height - 1);
    // Drawn after and at full length, the right and bottom lines cover the corners the first
    // colour left open: a 4-wide rect's top line stops after 3 pixels.
    dc.SetBrush(wxBrush(bottomRight));
    dc.DrawRectangle(rect.x + rect.width - 1, rect.y, 1, rect.height);
    dc.DrawRectangle(rect.x, rect.y + rect.height - 1, rect.width, 1);
}
