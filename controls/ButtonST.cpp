/*
 * A self-drawn button that can also act as a check button. Create picks the mode and the default
 * flag from style bits and binds the mouse, keyboard, focus and activation handlers. The handlers
 * only update the state flags (mouseDown_, pointerInside_, spaceDown_, hover_, checked_) and
 * refresh. OnPaint turns those flags into a DrawState, and DrawButton paints the background,
 * border, icon, caption and focus rectangle in that order. Click raises wxEVT_BUTTON carrying the
 * checked state. Icons come from resources, with an optional darker or grayscale normal variant
 * made by mapping pixels, and hover is tracked only in flat style.
 */
#include "controls/ButtonST.h"

#include "controls/Draw3dRect.h"
#include "controls/WrapText.h"
#include "resources/ResourceImage.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <vector>

namespace {

// Each channel loses a quarter of its value, so 200 becomes 150.
constexpr double kDarkenFactor = 0.25;

wxColour System(wxSystemColour index) {
    return wxSystemSettings::GetColour(index);
}

// A line through three points, the last one not drawn, as a pen draws it.
void Polyline(wxDC& dc, const wxColour& colour, wxPoint a, wxPoint b, wxPoint c) {
    dc.SetPen(wxPen(colour));
    dc.DrawLine(a, b);
    dc.DrawLine(b, c);
}

// Every pixel that is not pure black goes through `change`; the mask colour and the alpha
// channel are left as they are.
template <typename Change>
wxBitmap MapPixels(const wxBitmap& icon, Change change) {
    // An invalid icon gives a null bitmap rather than an error.
    if (!icon.IsOk()) {
        return {};
    }
    wxImage image = icon.ConvertToImage();
    const bool hasMask = image.HasMask();
    const unsigned char maskRed = image.GetMaskRed();
    const unsigned char maskGreen = image.GetMaskGreen();
    const unsigned char maskBlue = image.GetMaskBlue();
    unsigned char* rgb = image.GetData();
    // The image data holds one RGB triple per pixel, so the pointer advances three bytes per
    // pixel.
    const size_t count = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        // Mask-coloured pixels are left alone, since a changed colour would no longer match the
        // mask and would stop being transparent.
        const bool black = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
        const bool masked = hasMask && rgb[0] == maskRed && rgb[1] == maskGreen && rgb[2] == maskBlue;
        if (!black && !masked) {
            change(rgb);
        }
    }
    return wxBitmap(image);
}

// Returns none when the resource does not load. A width or height of 0 keeps the image's own size.
std::optional<wxBitmap> LoadIcon(int id, int width, int height) {
    wxImage image = LoadResourceImage(ResourceType::Icon, id);
    if (!image.IsOk()) {
        return std::nullopt;
    }
    if (width > 0 && height > 0) {
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    }
    return wxBitmap(image);
}

} // namespace

CButtonST::CButtonST(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                     const wxSize& size, long style) {
    Create(parent, id, label, pos, size, style);
}

CButtonST::~CButtonST() {
    // Unbinds the handler bound in Create, so the top-level window no longer calls into a
    // destroyed button.
    if (topLevel_ != nullptr) {
        topLevel_->Unbind(wxEVT_ACTIVATE, &CButtonST::OnTopLevelActivate, this);
    }
}

bool CButtonST::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style) {
    // The control must be created on the main thread.
    wxASSERT(wxIsMainThread());
    // The kTypeMask bits choose the type: any type with the kCheckBox bit makes a check button,
    // and exactly kDefaultPushButton makes the default button. These bits are removed from the
    // style before the base control is created.
    const long type = style & kTypeMask;
    checkMode_ = (type & kCheckBox) != 0;
    isDefault_ = type == kDefaultPushButton;
    // Enter and Space are the button's own keys, not the dialog's.
    if (!wxControl::Create(parent, id, pos, size, (style & ~kTypeMask) | wxBORDER_NONE | wxWANTS_CHARS)) {
        return false;
    }
    // Tells wx that the paint handler covers the whole background, which wxAutoBufferedPaintDC
    // requires.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetLabel(label);
    SetDefaultColors(false);
    // With the default size, SetInitialSize takes DoGetBestSize, which measures the label set
    // above.
    if (size == wxDefaultSize) {
        SetInitialSize(size);
    }

    Bind(wxEVT_PAINT, &CButtonST::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CButtonST::OnLeftDown, this);
    // A fast second click is a second click, not a double click.
    Bind(wxEVT_LEFT_DCLICK, &CButtonST::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CButtonST::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CButtonST::OnMotion, this);
    Bind(wxEVT_ENTER_WINDOW, &CButtonST::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &CButtonST::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CButtonST::OnCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, &CButtonST::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CButtonST::OnFocus, this);
    Bind(wxEVT_KEY_DOWN, &CButtonST::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CButtonST::OnKeyUp, this);
    // Skip lets other handlers see the colour change too, and then the three colour pairs are
    // reset to the new system colours.
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        SetDefaultColors(true);
    });
    // The button listens to its top-level window so it can end the hover when that window is
    // deactivated. The pointer is kept so the destructor can unbind.
    topLevel_ = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow);
    if (topLevel_ != nullptr) {
        topLevel_->Bind(wxEVT_ACTIVATE, &CButtonST::OnTopLevelActivate, this);
    }
    return true;
}

void CButtonST::SetFlatStyle(bool flat, bool repaint) {
    flat_ = flat;
    if (repaint) {
        Refresh();
    }
}

void CButtonST::SetFlatFocusRect(bool draw, bool repaint) {
    flatFocusRect_ = draw;
    if (repaint) {
        Refresh();
    }
}

// Style 0 shifts the pressed content one pixel right and one down, and style 1 two pixels down.
// Any other style keeps the old offset and returns kBadPressedOffsetStyle.
int CButtonST::SetPressedOffset(int style, bool repaint) {
    switch (style) {
    case 0:
        pressedOffset_ = {1, 1};
        break;
    case 1:
        pressedOffset_ = {0, 2};
        break;
    default:
        return kBadPressedOffsetStyle;
    }
    if (repaint) {
        Refresh();
    }
    return kOk;
}

int CButtonST::SetChecked(bool checked, bool repaint) {
    // Outside check mode nothing changes, but kOk is still returned.
    if (checkMode_) {
        checked_ = checked;
        if (repaint) {
            Refresh();
        }
    }
    return kOk;
}

void CButtonST::SetDefaultColors(bool repaint) {
    const std::pair<wxColour, wxColour> system{System(wxSYS_COLOUR_BTNFACE), System(wxSYS_COLOUR_BTNTEXT)};
    // All three pairs, active, normal and focus, get the same face and text system colours.
    activeColours_ = normalColours_ = focusColours_ = system;
    if (repaint) {
        Refresh();
    }
}

void CButtonST::SetDefaultButton(bool isDefault) {
    isDefault_ = isDefault;
    Refresh();
}

int CButtonST::SetIconResource(int activeIcon, int normalIcon) {
    return LoadIcons(activeIcon, 0, 0, normalIcon, 0, 0);
}

// normalIcon chooses the normal icon. kDarkerIcon and kGrayIcon derive it from the active icon,
// and give none if the active icon did not load. 0 means no normal icon, and any other value loads
// a second resource.
int CButtonST::LoadIcons(int activeIcon, int activeWidth, int activeHeight, int normalIcon, int normalWidth,
                         int normalHeight) {
    const std::optional<wxBitmap> active = LoadIcon(activeIcon, activeWidth, activeHeight);
    std::optional<wxBitmap> normal;
    if (normalIcon == kDarkerIcon) {
        normal = active ? std::optional(CreateDarkerIcon(*active)) : std::nullopt;
    } else if (normalIcon == kGrayIcon) {
        normal = active ? std::optional(CreateGrayscaleIcon(*active)) : std::nullopt;
    } else if (normalIcon != 0) {
        normal = LoadIcon(normalIcon, normalWidth, normalHeight);
    }
    return SetIconHandles(active, normal);
}

int CButtonST::SetIconHandles(std::optional<wxBitmap> active, std::optional<wxBitmap> normal) {
    // Both icons are cleared first, so a failure leaves the button without icons. With no active
    // icon, DrawButton draws no icon at all.
    active_ = wxNullBitmap;
    normal_ = wxNullBitmap;
    if ((active && !active->IsOk()) || (normal && !normal->IsOk())) {
        Refresh();
        return kIconInfoFailed;
    }
    if (active) {
        active_ = *active;
    }
    if (normal) {
        normal_ = *normal;
    }
    Refresh();
    return kOk;
}

wxBitmap CButtonST::CreateGrayscaleIcon(const wxBitmap& icon) {
    return MapPixels(icon, [](unsigned char* rgb) {
        // Weighted luminance, so pure red (255, 0, 0) becomes gray 76.
        const auto gray = static_cast<unsigned char>(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]);
        rgb[0] = rgb[1] = rgb[2] = gray;
    });
}

wxBitmap CButtonST::CreateDarkerIcon(const wxBitmap& icon) {
    return MapPixels(icon, [](unsigned char* rgb) {
        for (int channel = 0; channel < 3; ++channel) {
            rgb[channel] = static_cast<unsigned char>(rgb[channel] - kDarkenFactor * rgb[channel]);
        }
    });
}

bool CButtonST::Enable(bool enable) {
    // Only a button that has the focus hands it on: disabling one from a neighbour's handler
    // must not take the focus away from that neighbour.
    const bool changed = wxControl::Enable(enable);
    if (!enable && FindFocus() == this) {
        FocusNextTabItem();
    }
    // A disabled button drops any pending mouse press and its hover, so enabling it again does not
    // show it pressed.
    if (!enable) {
        mouseDown_ = false;
        CancelHover();
    }
    Refresh();
    return changed;
}

void CButtonST::FocusNextTabItem() {
    wxWindow* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    // The siblings after the button, then those before it: the tab order of the dialog. GTK
    // keeps the focus on a control that becomes insensitive, and wx's navigation events do
    // nothing there, as GTK moves the focus itself on Tab.
    const wxWindowList& siblings = parent->GetChildren();
    auto self = std::find(siblings.begin(), siblings.end(), this);
    std::vector<wxWindow*> order(std::next(self), siblings.end());
    order.insert(order.end(), siblings.begin(), self);
    for (wxWindow* sibling : order) {
        if (sibling->IsShown() && sibling->IsEnabled() && sibling->CanAcceptFocusFromKeyboard()) {
            sibling->SetFocus();
            return;
        }
    }
    // When no sibling can take the focus, the parent takes it.
    parent->SetFocus();
}

wxSize CButtonST::DoGetBestSize() const {
    // The label is measured without its mnemonic marker. An icon adds marginX_ plus its width
    // beside the text, and the height becomes the larger of the two. With text 40x13, a 32x32 icon
    // and a margin of 4, the result is (40+4+32+16) by (32+10) = 92x42.
    wxSize text = GetTextExtent(wxControl::RemoveMnemonics(GetLabel()));
    if (active_.IsOk()) {
        text.x += marginX_ + active_.GetWidth();
        text.y = std::max(text.y, active_.GetHeight());
    }
    return text + wxSize(16, 10);
}

const std::pair<wxColour, wxColour>& CButtonST::ColoursOf(const DrawState& state) const {
    // Hover or a press selects the active colours; otherwise the focus colours are used when
    // focused, else the normal ones.
    if (state.hover || state.pressed) {
        return activeColours_;
    }
    return state.focused ? focusColours_ : normalColours_;
}

// The order matters. PaintBackground may shrink rect by one pixel for the black frame, and the
// border and focus rectangle then use the smaller rect. PaintIcon narrows captionRect before the
// caption is drawn into it.
void CButtonST::DrawButton(wxDC& dc, const DrawState& state) {
    const wxRect itemRect(wxPoint(0, 0), GetClientSize());
    wxRect rect = itemRect;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(GetFont());
    PaintBackground(dc, rect, state);
    PaintBorder(dc, rect, state);
    const wxString caption = GetLabel();
    wxRect captionRect = itemRect;
    if (active_.IsOk()) {
        PaintIcon(dc, !caption.empty(), itemRect, captionRect, state);
    }
    if (!caption.empty()) {
        PaintCaption(dc, caption, captionRect, state);
    }
    if ((!flat_ || flatFocusRect_) && state.focused) {
        // Deflate shrinks rect itself, three pixels inside the border.
        wxRendererNative::Get().DrawFocusRect(this, dc, rect.Deflate(3));
    }
}

void CButtonST::PaintBackground(wxDC& dc, wxRect& rect, const DrawState& state) const {
    // Only non-flat buttons that are focused or default get the one-pixel black outer frame.
    if (!flat_ && (state.focused || isDefault_)) {
        Draw3dRect(dc, rect, *wxBLACK, *wxBLACK);
        rect.Deflate(1);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ColoursOf(state).first));
    dc.DrawRectangle(rect);
}

void CButtonST::PaintBorder(wxDC& dc, const wxRect& rect, const DrawState& state) const {
    // A pressed non-flat button gets a flat shadow frame. A pressed flat button gets a sunken
    // frame only when drawFlatBorder_ is set.
    if (state.pressed) {
        if (!flat_) {
            Draw3dRect(dc, rect, System(wxSYS_COLOUR_BTNSHADOW), System(wxSYS_COLOUR_BTNSHADOW));
        } else if (drawFlatBorder_) {
            Draw3dRect(dc, rect, System(wxSYS_COLOUR_BTNSHADOW), System(wxSYS_COLOUR_BTNHIGHLIGHT));
        }
        return;
    }
    // Flat buttons show a raised frame only while hovered and only with drawFlatBorder_.
    if (flat_) {
        if (state.hover && drawFlatBorder_) {
            Draw3dRect(dc, rect, System(wxSYS_COLOUR_BTNHIGHLIGHT), System(wxSYS_COLOUR_BTNSHADOW));
        }
        return;
    }
    // Right and bottom are the first coordinates outside the rectangle.
    const int left = rect.x;
    const int top = rect.y;
    const int right = rect.x + rect.width;
    const int bottom = rect.y + rect.height;
    // The raised look comes from four lines: highlight and light along the top-left, dark shadow
    // and shadow along the bottom-right.
    Polyline(dc, System(wxSYS_COLOUR_BTNHIGHLIGHT), {left, bottom - 1}, {left, top}, {right, top});
    Polyline(dc, System(wxSYS_COLOUR_3DLIGHT), {left + 1, bottom - 1}, {left + 1, top + 1}, {right, top + 1});
    Polyline(dc, System(wxSYS_COLOUR_3DDKSHADOW), {left, bottom - 1}, {right - 1, bottom - 1},
             {right - 1, top - 1});
    Polyline(dc, System(wxSYS_COLOUR_BTNSHADOW), {left + 1, bottom - 2}, {right - 2, bottom - 2},
             {right - 2, top});
}

void CButtonST::PaintIcon(wxDC& dc, bool hasCaption, const wxRect& itemRect, wxRect& captionRect,
                          const DrawState& state) const {
    // Check buttons show the active icon only when pressed, which includes being checked; push
    // buttons also show it on hover. Otherwise the normal icon is used, unless there is none.
    const bool showActive = checkMode_ ? state.pressed : (state.pressed || state.hover);
    const wxBitmap& icon = showActive || !normal_.IsOk() ? active_ : normal_;
    wxRect imageRect = itemRect;
    // With a caption the icon sits marginX_ from the left edge and the caption area starts after
    // it. Without a caption the icon is centred: width 100 and icon width 32 give x 34.
    if (hasCaption) {
        imageRect.x += marginX_;
        captionRect.x += marginX_ + icon.GetWidth();
        captionRect.width -= marginX_ + icon.GetWidth();
    } else {
        imageRect.x += (imageRect.width - icon.GetWidth()) / 2;
    }
    imageRect.y += (imageRect.height - icon.GetHeight()) / 2;
    if (state.pressed && !checkMode_) {
        imageRect.Offset(pressedOffset_);
    }
    // A disabled button draws the toolkit's disabled variant of the icon, and the true argument
    // draws through the mask.
    dc.DrawBitmap(state.disabled ? icon.ConvertToDisabled() : icon, imageRect.GetPosition(), true);
}

void CButtonST::PaintCaption(wxDC& dc, const wxString& caption, wxRect captionRect, const DrawState& state) {
    // Only push buttons shift the caption when pressed, matching the icon.
    if (state.pressed && !checkMode_) {
        captionRect.Offset(pressedOffset_);
    }
    wxString text;
    // FindAccelIndex removes the mnemonic marker and returns the marked character's index, and
    // DrawLabel underlines that character.
    const int accel = wxControl::FindAccelIndex(caption, &text);
    // The text is wrapped to the caption width before it is measured, so the centred block counts
    // every line.
    const wxString lines = WrapText(*this, text, captionRect.width);
    const wxSize extent = dc.GetMultiLineTextExtent(lines);
    // The measured block, centred both ways in the caption rectangle.
    const wxRect textRect(captionRect.x + (captionRect.width - extent.x) / 2,
                          captionRect.y + (captionRect.height - extent.y) / 2, extent.x, extent.y);
    const int alignment = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP;
    if (state.disabled) {
        // Embossed: a light copy one pixel down and right under the shadow-coloured text.
        dc.SetTextForeground(System(wxSYS_COLOUR_BTNHIGHLIGHT));
        dc.DrawLabel(lines, wxRect(textRect.GetPosition() + wxPoint(1, 1), textRect.GetSize()), alignment,
                     accel);
        dc.SetTextForeground(System(wxSYS_COLOUR_BTNSHADOW));
        dc.DrawLabel(lines, textRect, alignment, accel);
        return;
    }
    dc.SetTextForeground(ColoursOf(state).second);
    dc.SetTextBackground(ColoursOf(state).first);
    dc.DrawLabel(lines, textRect, alignment, accel);
}

void CButtonST::Click() {
    // The focus moves first. A check button toggles before the event is sent, so the event's int
    // is the new state: clicking an unchecked button sends 1.
    SetFocus();
    if (checkMode_) {
        checked_ = !checked_;
        Refresh();
    }
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    event.SetInt(checked_ ? 1 : 0);
    // After this the parent may have destroyed the button.
    HandleWindowEvent(event);
}

void CButtonST::CancelHover() {
    // Hover is only ever set in flat style, so for other buttons this does nothing.
    if (flat_ && hover_) {
        hover_ = false;
        Refresh();
    }
}

void CButtonST::OnPaint(wxPaintEvent&) {
    // The buffered DC draws off-screen first where the platform does not already double-buffer.
    wxAutoBufferedPaintDC dc(this);
    DrawState state;
    // The button looks pressed while the mouse is held with the pointer inside, or while Space is
    // held. A check button also looks pressed while checked.
    state.pressed = checkMode_ ? (checked_ || (mouseDown_ && pointerInside_) || spaceDown_)
                               : ((mouseDown_ && pointerInside_) || spaceDown_);
    state.focused = HasFocus();
    state.disabled = !IsEnabled();
    state.hover = hover_;
    DrawButton(dc, state);
}

void CButtonST::OnLeftDown(wxMouseEvent&) {
    if (!IsEnabled()) {
        return;
    }
    SetFocus();
    // The capture makes the release arrive even when the pointer is outside, and the check avoids
    // capturing twice.
    if (!HasCapture()) {
        CaptureMouse();
    }
    mouseDown_ = true;
    pointerInside_ = true;
    Refresh();
}

void CButtonST::OnLeftUp(wxMouseEvent& event) {
    // A release without a press on this button is ignored.
    if (!mouseDown_) {
        return;
    }
    mouseDown_ = false;
    if (HasCapture()) {
        ReleaseMouse();
    }
    Refresh();
    // The button clicks only when released inside it, so dragging off before release cancels the
    // click.
    if (wxRect(GetClientSize()).Contains(event.GetPosition())) {
        Click();
    }
}

void CButtonST::OnMotion(wxMouseEvent& event) {
    // During a press, crossing the edge toggles the pressed look, and the button repaints only
    // when that changes.
    if (mouseDown_) {
        const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
        if (inside != pointerInside_) {
            pointerInside_ = inside;
            Refresh();
        }
    }
    event.Skip();
}

void CButtonST::OnEnter(wxMouseEvent& event) {
    event.Skip();
    // A drag that started elsewhere does not light the button up.
    if (!flat_ || hover_ || (event.LeftIsDown() && !mouseDown_)) {
        return;
    }
    hover_ = true;
    Refresh();
}

void CButtonST::OnLeave(wxMouseEvent& event) {
    event.Skip();
    CancelHover();
}

void CButtonST::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Losing the capture ends the press without a click.
    mouseDown_ = false;
    CancelHover();
    Refresh();
}

void CButtonST::OnFocus(wxFocusEvent& event) {
    event.Skip();
    // Losing the focus with Space held cancels that press without a click.
    if (event.GetEventType() == wxEVT_KILL_FOCUS) {
        spaceDown_ = false;
        CancelHover();
    }
    Refresh();
}

void CButtonST::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    // Space only shows the button pressed, and the click comes on release. Key repeats do not
    // repaint.
    case WXK_SPACE:
        if (!spaceDown_) {
            spaceDown_ = true;
            Refresh();
        }
        break;
    // Enter clicks at once, with no pressed phase.
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        Click();
        break;
    default:
        event.Skip();
    }
}

void CButtonST::OnKeyUp(wxKeyEvent& event) {
    // A Space release without a Space press seen here is passed on and does not click.
    if (event.GetKeyCode() != WXK_SPACE || !spaceDown_) {
        event.Skip();
        return;
    }
    spaceDown_ = false;
    Refresh();
    Click();
}

void CButtonST::OnTopLevelActivate(wxActivateEvent& event) {
    event.Skip();
    // Deactivating the top-level window ends the hover.
    if (!event.GetActive()) {
        CancelHover();
    }
}
