#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <optional>

class wxTopLevelWindow;

// A push button that paints itself: an icon beside its caption, a flat look that shows a thin
// border only while the mouse is over it, an embossed disabled look, and optionally a check-box
// behaviour. A click (also by Space or Enter while focused) sends wxEVT_BUTTON with the button's
// id to the parent. GTK buttons cannot be drawn by their owner and wxBitmapButton paints the
// theme's relief, so nothing of the toolkit's button is used. User-interface thread only.
class CButtonST : public wxControl {
public:
    // Creation styles, in the low bits wx leaves to a control: the default push button, and any
    // check-box type, which makes a click toggle the check state.
    static constexpr long kDefaultPushButton = 0x1;
    static constexpr long kCheckBox = 0x2;
    static constexpr long kTypeMask = 0x1F;
    // Codes of LoadIcons for the normal icon: a darker or a grey copy of the active one.
    static constexpr int kDarkerIcon = -3;
    static constexpr int kGrayIcon = -2;
    // Results of the icon and offset setters.
    static constexpr int kOk = 0;
    static constexpr int kIconInfoFailed = 1;
    static constexpr int kBadPressedOffsetStyle = 6;

    // The state a paint draws; the window's own state at a paint.
    struct DrawState {
        bool pressed = false;
        bool focused = false;
        bool disabled = false;
        bool hover = false;
    };

    CButtonST() = default;
    CButtonST(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
    ~CButtonST() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    void SetFlatStyle(bool flat, bool repaint = true);
    void SetFlatFocusRect(bool draw, bool repaint = true);
    // 0: icon and caption move by (1, 1) while pressed; 1: by (0, 2); anything else is refused
    // with kBadPressedOffsetStyle.
    int SetPressedOffset(int style, bool repaint = true);
    // Only in check-box mode.
    int SetChecked(bool checked, bool repaint = true);
    bool GetChecked() const { return checked_; }
    // The button face and text colours of the system, for every state.
    void SetDefaultColors(bool repaint = true);
    // Marks the dialog's default push button, which in the non-flat look has a black frame.
    void SetDefaultButton(bool isDefault);
    bool IsDefaultButton() const { return isDefault_; }
    bool IsHovered() const { return hover_; }

    // Icons come from the resource table; a size of 0 keeps the resource's own. normalIcon 0
    // gives no normal icon, kDarkerIcon and kGrayIcon a copy of the active icon.
    int SetIconResource(int activeIcon, int normalIcon);
    int LoadIcons(int activeIcon, int activeWidth, int activeHeight, int normalIcon, int normalWidth,
                  int normalHeight);
    // nullopt: no icon. An icon that is not valid drops both icons and gives kIconInfoFailed.
    int SetIconHandles(std::optional<wxBitmap> active, std::optional<wxBitmap> normal);
    bool HasIcon() const { return active_.IsOk(); }

    // Copies with every pixel that is not pure black turned grey (0.299 R + 0.587 G + 0.114 B)
    // or darker by a quarter, truncated; transparency and the mask stay as they were.
    static wxBitmap CreateGrayscaleIcon(const wxBitmap& icon);
    static wxBitmap CreateDarkerIcon(const wxBitmap& icon);

    // Paints the whole button in `state` into `dc` (the client area's size).
    void DrawButton(wxDC& dc, const DrawState& state);

    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return IsEnabled(); }

protected:
    wxSize DoGetBestSize() const override;

private:
    void PaintBackground(wxDC& dc, wxRect& rect, const DrawState& state) const;
    void PaintBorder(wxDC& dc, const wxRect& rect, const DrawState& state) const;
    void PaintIcon(wxDC& dc, bool hasCaption, const wxRect& itemRect, wxRect& captionRect,
                   const DrawState& state) const;
    void PaintCaption(wxDC& dc, const wxString& caption, wxRect captionRect, const DrawState& state);
    // The colour pair of a state: active when hovered or pressed, else focus when focused.
    const std::pair<wxColour, wxColour>& ColoursOf(const DrawState& state) const;

    void Click();
    // Gives the focus to the next control of the parent that takes it from the keyboard, else to
    // the parent.
    void FocusNextTabItem();
    void CancelHover();

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnTopLevelActivate(wxActivateEvent& event);

    int marginX_ = 3; // between the left edge and an icon beside a caption
    wxPoint pressedOffset_{1, 1};
    bool flat_ = true;
    bool hover_ = false;
    bool isDefault_ = false;
    bool checkMode_ = false;
    bool drawFlatBorder_ = true;
    bool flatFocusRect_ = false;
    bool checked_ = false;
    // Pairs of (background, text).
    std::pair<wxColour, wxColour> activeColours_;
    std::pair<wxColour, wxColour> normalColours_;
    std::pair<wxColour, wxColour> focusColours_;
    wxBitmap active_;
    wxBitmap normal_;

    // The left button went down on the button and it holds the mouse; pressed while the pointer
    // is inside too.
    bool mouseDown_ = false;
    bool pointerInside_ = false;
    bool spaceDown_ = false;
    wxTopLevelWindow* topLevel_ = nullptr;
};
