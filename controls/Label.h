#pragma once

#include <wx/control.h>
#include <wx/timer.h>

#include <optional>

// The notification a label in link mode sends its parent when clicked (standing for
// NM_LABELCLICK): the event's id is the label's, its int the code 0x8200.
wxDECLARE_EVENT(EVT_LABEL_CLICK, wxCommandEvent);

// A static text that paints itself: chosen colours and font, a solid or gradient background
// or none (transparent), flashing, 3-D or rotated text, and a link mode in which a click opens
// the text on the desktop or notifies the parent. Setters return the label for chaining.
// User-interface thread only.
class CLabel : public wxControl {
public:
    // Static styles of the creation, in the low bits wx leaves to a control.
    static constexpr long kCenter = 0x1;
    static constexpr long kRight = 0x2;
    static constexpr long kLeftNoWordWrap = 0xC;
    static constexpr long kTypeMask = 0x1F;
    static constexpr long kCenterImage = 0x200;
    static constexpr int kLabelClickCode = 0x8200;
    static constexpr int kFlashTimerId = 1;
    static constexpr int kFlashMilliseconds = 500;
    static constexpr int kGradientBands = 100;

    CLabel() = default;
    CLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    // colour is the solid background, or the gradient's start colour when gradient is set.
    CLabel& SetBkColor(const wxColour& colour, const wxColour& gradientColour = *wxBLACK,
                       bool gradient = false);
    CLabel& SetTextColor(const wxColour& colour);
    CLabel& SetText(const wxString& text);
    CLabel& SetBold(bool bold);
    // GTK fonts pick their own character coverage: the character set has no counterpart.
    CLabel& SetFaceName(const wxString& face, unsigned char charSet = 0);
    CLabel& SetUnderline(bool underline);
    CLabel& SetItalic(bool italic);
    CLabel& SetPointSize(int points);
    CLabel& SetStaticEdge(bool edge);
    CLabel& SetBorder(bool border);
    CLabel& SetTransparent(bool transparent);
    CLabel& StartTextFlash(bool on);
    CLabel& StartBackgroundFlash(bool on);
    CLabel& SetLinkMode(bool link, bool notifyParent);
    // wxNullCursor: the default cursor.
    CLabel& SetLinkCursor(const wxCursor& cursor);
    CLabel& SetTextEffect3D(bool on, bool raised);
    CLabel& SetRotation(int degrees, bool rotate);
    CLabel& SetHighlightColor(const wxColour& colour);

    // Repaints the label and then the part of its parent under it, so that a transparent label
    // shows the freshly painted parent behind its text.
    void RedrawInParent();
    void SetLabel(const wxString& text) override;
    bool AcceptsFocus() const override;

    // Paints the label as it looks now into `dc` over `rect` (its client area).
    void Paint(wxDC& dc, const wxRect& rect);
    // Bands of the gradient from `from` to `to` over `rect`: at most maxBands, one per pixel
    // column on a narrower rectangle.
    static void FillGradient(wxDC& dc, const wxRect& rect, const wxColour& from, const wxColour& to,
                             int maxBands);

    // One tick of the flash timer.
    void OnFlashTimer();

protected:
    wxSize DoGetBestSize() const override;

private:
    enum class Flash { None, Text, Background };

    // The background the text stands on: the own colour, else the gradient's start, else the
    // button face.
    wxColour EffectiveBackground() const;
    // Returns the rectangle the text covers.
    wxRect DrawTextLines(wxDC& dc, const wxString& text, const wxRect& rect);
    void ChangeFont(const wxFont& font);
    // What a click on a link does.
    void FollowLink();

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    wxColour textColour_;
    wxColour highlightColour_ = *wxWHITE;
    std::optional<wxColour> ownBackground_;
    wxColour backgroundColour_ = *wxBLACK;
    wxColour gradientColour_ = *wxBLACK;
    bool gradient_ = false;
    bool transparent_ = false;
    bool staticEdge_ = false;
    bool border_ = false;
    bool effect3D_ = false;
    bool raised3D_ = false;
    bool rotated_ = false;
    int rotationDegrees_ = 0;
    bool linkMode_ = false;
    bool making_ = false;
    bool notifyParent_ = false;
    Flash flashMode_ = Flash::None;
    bool flashState_ = false;
    wxTimer flashTimer_{this, kFlashTimerId};
};

namespace plxmfc {
// The library's name for the same label.
using CLabel = ::CLabel;
} // namespace plxmfc
