/*
 * Cuts resource bitmap strips into button-wide images and hands them, in order, to the toolbar's
 * buttons. LoadTrueColorImages takes the normal strip first and stops at the first strip that
 * fails; a hot or disabled id of 0 skips that strip.
 */
#include "controls/TrueColorToolBar.h"

#include "resources/ResourceImage.h"

#include <vector>

CTrueColorToolBar::CTrueColorToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxToolBar(parent, id, pos, size, style) {}

bool CTrueColorToolBar::LoadTrueColorImages(int buttonWidth, int normalBitmap, int hotBitmap,
                                            int disabledBitmap) {
    if (!SetStateImageList(ImageState::Normal, normalBitmap, buttonWidth)) {
        return false;
    }
    if (hotBitmap != 0 && !SetStateImageList(ImageState::Hot, hotBitmap, buttonWidth)) {
        return false;
    }
    return disabledBitmap == 0 || SetStateImageList(ImageState::Disabled, disabledBitmap, buttonWidth);
}

bool CTrueColorToolBar::SetStateImageList(ImageState state, int bitmapId, int buttonWidth) {
    wxImage strip = LoadResourceImage(ResourceType::Bitmap, bitmapId);
    // A button wider than the strip would yield no slice at all, so it fails like a missing strip.
    if (!strip.IsOk() || buttonWidth <= 0 || buttonWidth > strip.GetWidth()) {
        return false;
    }
    // The bottom-left pixel is read through the image, so the strip's row order and pixel
    // format do not matter.
    const int bottom = strip.GetHeight() - 1;
    strip.SetMaskColour(strip.GetRed(0, bottom), strip.GetGreen(0, bottom), strip.GetBlue(0, bottom));

    std::vector<wxBitmap> images;
    // Slices run left to right and a remainder narrower than a button is dropped: a 100-pixel
    // strip at width 24 gives 4 images at 0, 24, 48 and 72.
    for (int left = 0; left + buttonWidth <= strip.GetWidth(); left += buttonWidth) {
        images.emplace_back(strip.GetSubImage(wxRect(left, 0, buttonWidth, strip.GetHeight())));
    }
    // The theme draws the hovered look itself; the hot strip is only checked.
    if (state == ImageState::Hot) {
        return true;
    }
    size_t image = 0;
    // Separators and other non-buttons take no slice; buttons after the last slice keep their
    // bitmaps.
    for (size_t position = 0; position < GetToolsCount() && image < images.size(); ++position) {
        const wxToolBarToolBase* tool = GetToolByPos(static_cast<int>(position));
        if (!tool->IsButton()) {
            continue;
        }
        if (state == ImageState::Normal) {
            SetToolNormalBitmap(tool->GetId(), images[image]);
        } else {
            SetToolDisabledBitmap(tool->GetId(), images[image]);
        }
        ++image;
    }
    return true;
}
