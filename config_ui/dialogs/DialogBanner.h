#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;

// The picture across the top of the About and update dialogs. It sits against the dialog's right
// edge; a dialog wider than the picture continues the picture's band to the left edge with
// copies of the picture's own column 1, as the picture's left columns are plain.
class CDialogBanner {
public:
    static constexpr int kStripWidth = 5;
    static constexpr int kStripHeight = 63;

    explicit CDialogBanner(int bitmapId);

    const wxBitmap& Bitmap() const { return bitmap_; }
    wxSize Size() const { return bitmap_.IsOk() ? bitmap_.GetSize() : wxSize(); }
    // The picture's left edge in a client area of this width: 0, or the difference when wider.
    int LeftIn(int clientWidth) const;
    // Fills the client area white and draws the picture with its band continued to the left.
    void Paint(wxDC& dc, const wxSize& clientSize) const;

private:
    wxBitmap bitmap_;
};
