/*
 * Loads the banner picture from the resources and paints it against the right edge over a white
 * client area. Any space to its left is filled by repeating a block taken from the picture itself.
 */
#include "config_ui/dialogs/DialogBanner.h"

#include "resources/ResourceImage.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>

#include <algorithm>

CDialogBanner::CDialogBanner(int bitmapId) {
    const wxImage image = LoadResourceImage(ResourceType::Bitmap, bitmapId);
    if (image.IsOk()) {
        bitmap_ = wxBitmap(image);
    }
}

int CDialogBanner::LeftIn(int clientWidth) const {
    return std::max(0, clientWidth - Size().x);
}

void CDialogBanner::Paint(wxDC& dc, const wxSize& clientSize) const {
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(wxPoint(0, 0), clientSize);
    if (!bitmap_.IsOk()) {
        return;
    }
    const int left = LeftIn(clientSize.x);
    dc.DrawBitmap(bitmap_, left, 0);
    if (left <= 0) {
        return;
    }
    // Drawn from the picture itself, never read back from the window, which may be covered.
    wxMemoryDC source(const_cast<wxBitmap&>(bitmap_));
    const int height = std::min(kStripHeight, bitmap_.GetHeight());
    const int width = std::min(kStripWidth, bitmap_.GetWidth() - 1);
    // Example: client width 500 and picture width 480 give left 20. Blocks of min(5, width-1)
    // columns go to x 0, 5, 10 and 15, and the last pass at x 20 has width 0.
    for (int x = 0; x <= left; x += kStripWidth) {
        dc.Blit(x, 0, std::min(width, left - x), height, &source, 1, 0);
    }
}
