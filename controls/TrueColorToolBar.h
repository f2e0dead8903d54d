#pragma once

#include <wx/toolbar.h>

// A toolbar whose button images come from 24-bit bitmap strips of the current resource module:
// one strip per look (normal, hot, disabled), one image per button in tool order, the colour of
// each strip's bottom-left pixel transparent. The frame adds the tools; this class only sets
// their images.
class CTrueColorToolBar : public wxToolBar {
public:
    CTrueColorToolBar() = default;
    CTrueColorToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTB_HORIZONTAL);

    // Sets the normal images from bitmap `normalBitmap`, then checks the hot strip (when not 0)
    // and sets the disabled images (when not 0), stopping at the first step that fails. Images
    // set by earlier steps stay. Returns whether every step that ran succeeded.
    bool LoadTrueColorImages(int buttonWidth, int normalBitmap, int hotBitmap, int disabledBitmap);

private:
    enum class ImageState { Normal, Hot, Disabled };

    bool SetStateImageList(ImageState state, int bitmapId, int buttonWidth);
};
