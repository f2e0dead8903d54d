/*
 * Finds the screen square a resizing dialog's size grip covers, and counts the pixels drawn in a
 * captured image of it.
 */
#include "tests/controls/GripCorner.h"

#include "tests/support/GuiTest.h"

#include <wx/settings.h>

wxRect GripOnScreen(const wxWindow& dialog) {
    const wxRect client = testing_support::ScreenRectOfClient(dialog);
    const int width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &dialog);
    const int height = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, &dialog);
    // For example, a client area whose last column is 399 with a 17-pixel scroll bar width gives a
    // grip from x 383 to x 399.
    return wxRect(client.GetRight() + 1 - width, client.GetBottom() + 1 - height, width, height);
}

int InkIn(const wxImage& corner) {
    // The top-left pixel is taken as the background, and every pixel of another colour counts as
    // ink.
    const wxColour background(corner.GetRed(0, 0), corner.GetGreen(0, 0), corner.GetBlue(0, 0));
    return corner.GetWidth() * corner.GetHeight() - testing_support::CountPixels(corner, background);
}
