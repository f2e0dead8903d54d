#include "controls/Label.h"

#include "controls/Draw3dRect.h"
#include "controls/WrapText.h"
#include "platform/system/ShellOpen.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

wxDEFINE_EVENT(EVT_LABEL_CLICK, wxCommandEvent);

namespace {

constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;

wxColour System(wxSystemColour index) {
    return wxSystemSettings::GetColour(index);
}

// Windows breaks lines at CR LF, CR and LF alike.
wxString WithLineFeeds(wxString text) {
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    return text;
}

} // namespace

CLabel::CLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
               long style) {
    Create(parent, id, text, pos, size, style);
}

bool CLabel::Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                    const wxSize& size, long style) {
    wxASSERT(wxIsMainThread());
    // Only a window created transparent can show its parent later; opaque painting covers every
    // pixel itself, so the label can switch between both at any time.
    SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    // wx decides once, as it makes the window, whether Tab may ever reach it: made as a window that
    // takes the focus, the label can become a link later, and the toolkit keeps it out of reach of
    // the focus until then.
    making_ = true;
    const bool made = wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE);
    making_ = false;
    if (!made) {
        return false;
    }
    SetCanFocus(AcceptsFocus());
    textColour_ = System(wxSYS_COLOUR_WINDOWTEXT);
    // The font is the control's own once set, else its parent's, else the GUI font: wx's own
    // inheritance gives what the label starts from, and every font change starts from that.
    wxControl::SetLabel(text);
    if (size == wxDefaultSize) {
        SetInitialSize(size);
    }
    Bind(wxEVT_PAINT, &CLabel::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CLabel::OnLeftDown, this);
    // A static control's window class takes no double clicks: the second click is a click.
    Bind(wxEVT_LEFT_DCLICK, &CLabel::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CLabel::OnKeyDown, this);
    // The focus ring comes and goes; a transparent label can only lose it by showing its parent.
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        Bind(type, [this](wxFocusEvent& event) {
            event.Skip();
            RedrawInParent();
        });
    }
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnFlashTimer(); }, kFlashTimerId);
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        RedrawInParent();
    });
    return true;
}

CLabel& CLabel::SetBkColor(const wxColour& colour, const wxColour& gradientColour, bool gradient) {
    backgroundColour_ = colour;
    gradientColour_ = gradientColour;
    gradient_ = gradient;
    ownBackground_.reset();
    if (!gradient) {
        ownBackground_ = colour;
    }
    RedrawInParent();
    return *this;
}

CLabel& CLabel::SetTextColor(const wxColour& colour) {
    textColour_ = colour;
    RedrawInParent();
    return *this;
}

CLabel& CLabel::SetText(const wxString& text) {
    SetLabel(text);
    return *this;
}

void CLabel::SetLabel(const wxString& text) {
    wxControl::SetLabel(text);
    RedrawInParent();
}

CLabel& CLabel::SetBold(bool bold) {
    wxFont font = GetFont();
    font.SetNumericWeight(bold ? kBoldWeight : kNormalWeight);
    ChangeFont(font);
    return *this;
}

CLabel& CLabel::SetFaceName(const wxString& face, unsigned char) {
    wxFont font = GetFont();
    font.SetFaceName(face);
    ChangeFont(font);
    return *this;
}

CLabel& CLabel::SetUnderline(bool underline) {
    wxFont font = GetFont();
    font.SetUnderlined(underline);
    ChangeFont(font);
    return *this;
}

CLabel& CLabel::SetItalic(bool italic) {
    wxFont font = GetFont();
    font.SetStyle(italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    ChangeFont(font);
    return *this;
}

CLabel& CLabel::SetPointSize(int points) {
    wxFont font = GetFont();
    font.SetPointSize(points);
    ChangeFont(font);
    return *this;
}

void CLabel::ChangeFont(const wxFont& font) {
    SetFont(font);
    RedrawInParent();
}

CLabel& CLabel::SetStaticEdge(bool edge) {
    // GTK cannot change a window's border after creation: the label paints it.
    staticEdge_ = edge;
    Refresh();
    return *this;
}

CLabel& CLabel::SetBorder(bool border) {
    border_ = border;
    Refresh();
    return *this;
}

CLabel& CLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    RedrawInParent();
    return *this;
}

CLabel& CLabel::StartTextFlash(bool on) {
    flashTimer_.Stop();
    if (on) {
        flashState_ = false;
        flashTimer_.Start(kFlashMilliseconds);
        flashMode_ = Flash::Text;
    } else {
        flashMode_ = Flash::None;
    }
    return *this;
}

CLabel& CLabel::StartBackgroundFlash(bool on) {
    flashTimer_.Stop();
    if (on) {
        flashState_ = false;
        flashTimer_.Start(kFlashMilliseconds);
        flashMode_ = Flash::Background;
    } else {
        // The timer that would show a text flash's text again is gone with it.
        flashMode_ = Flash::None;
    }
    return *this;
}

CLabel& CLabel::SetLinkMode(bool link, bool notifyParent) {
    linkMode_ = link;
    notifyParent_ = notifyParent;
    SetCanFocus(AcceptsFocus());
    // wx hands the toolkit the parent's tab order with only the windows that took the focus then,
    // and hands it again only once told that it changed.
    if (wxWindow* parent = GetParent()) {
        parent->m_dirtyTabOrder = true;
        wxWakeUpIdle();
    }
    return *this;
}

CLabel& CLabel::SetLinkCursor(const wxCursor& cursor) {
    SetCursor(cursor);
    return *this;
}

CLabel& CLabel::SetTextEffect3D(bool on, bool raised) {
    effect3D_ = on;
    raised3D_ = raised;
    RedrawInParent();
    return *this;
}

CLabel& CLabel::SetRotation(int degrees, bool rotate) {
    rotationDegrees_ = degrees;
    rotated_ = rotate;
    RedrawInParent();
    return *this;
}

CLabel& CLabel::SetHighlightColor(const wxColour& colour) {
    highlightColour_ = colour;
    RedrawInParent();
    return *this;
}

bool CLabel::AcceptsFocus() const {
    return linkMode_ || making_;
}

void CLabel::RedrawInParent() {
    Refresh();
    Update();
    if (wxWindow* parent = GetParent()) {
        parent->RefreshRect(GetRect(), true);
        parent->Update();
    }
}

void CLabel::OnFlashTimer() {
    flashState_ = !flashState_;
    RedrawInParent();
}

wxSize CLabel::DoGetBestSize() const {
    return GetTextExtent(wxControl::RemoveMnemonics(WithLineFeeds(GetLabel()))) + wxSize(2, 2);
}

wxColour CLabel::EffectiveBackground() const {
    if (ownBackground_) {
        return *ownBackground_;
    }
    return gradient_ ? backgroundColour_ : System(wxSYS_COLOUR_BTNFACE);
}

void CLabel::FillGradient(wxDC& dc, const wxRect& rect, const wxColour& from, const wxColour& to,
                          int maxBands) {
    const int bands = std::min(rect.width, maxBands);
    if (bands <= 0) {
        return;
    }
    // Steps per band in 8.8 fixed point, truncated toward zero.
    const auto step = [&](unsigned char start, unsigned char end) { return ((end - start) * 256) / bands; };
    const int stepRed = step(from.Red(), to.Red());
    const int stepGreen = step(from.Green(), to.Green());
    const int stepBlue = step(from.Blue(), to.Blue());
    dc.SetPen(*wxTRANSPARENT_PEN);
    int left = rect.x;
    for (int i = 0; i < bands; ++i) {
        const int right = i == bands - 1 ? rect.x + rect.width : rect.x + (i + 1) * rect.width / bands;
        const auto channel = [i](unsigned char start, int stepOf) {
            return static_cast<unsigned char>((start * 256 + i * stepOf) >> 8);
        };
        dc.SetBrush(wxBrush(wxColour(channel(from.Red(), stepRed), channel(from.Green(), stepGreen),
                                     channel(from.Blue(), stepBlue))));
        dc.DrawRectangle(left, rect.y, right - left, rect.height);
        left = right;
    }
}

void CLabel::Paint(wxDC& dc, const wxRect& rect) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(GetFont());
    if (!transparent_) {
        if (gradient_) {
            FillGradient(dc, rect, backgroundColour_, gradientColour_, kGradientBands);
        } else {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(EffectiveBackground()));
            dc.DrawRectangle(rect);
        }
    }
    wxRect inner = rect;
    if (border_) {
        const wxColour frame = System(wxSYS_COLOUR_WINDOWFRAME);
        Draw3dRect(dc, inner, frame, frame);
        inner.Deflate(1);
    }
    if (staticEdge_) {
        Draw3dRect(dc, inner, System(wxSYS_COLOUR_BTNSHADOW), System(wxSYS_COLOUR_BTNHIGHLIGHT));
        inner.Deflate(1);
    }
    // The off phase of a text flash draws the text in the colour it stands on.
    const bool hidden = flashMode_ == Flash::Text && !flashState_;
    dc.SetTextForeground(hidden ? EffectiveBackground() : textColour_);
    const wxString text = GetLabel();
    wxRect textArea = inner;
    if (rotated_) {
        // The text starts at the centre on its baseline and runs at the rotation's angle,
        // without wrapping or a 3-D pass.
        wxCoord width = 0;
        wxCoord height = 0;
        wxCoord descent = 0;
        dc.GetTextExtent(text, &width, &height, &descent);
        const double radians = rotationDegrees_ * M_PI / 180.0;
        const int ascent = height - descent;
        const wxPoint centre(inner.x + inner.width / 2, inner.y + inner.height / 2);
        dc.DrawRotatedText(text, centre.x - static_cast<int>(std::lround(ascent * std::sin(radians))),
                           centre.y - static_cast<int>(std::lround(ascent * std::cos(radians))),
                           rotationDegrees_);
    } else {
        textArea = DrawTextLines(dc, text, inner);
        if (effect3D_) {
            dc.SetTextForeground(highlightColour_);
            wxRect second = inner;
            second.Offset(raised3D_ ? wxPoint(1, 1) : wxPoint(-1, -1));
            DrawTextLines(dc, text, second);
        }
    }
    if (linkMode_ && HasFocus()) {
        // Round the text, so that a link wider than its text does not ring empty space.
        const wxRect ring = textArea.IsEmpty() ? inner : textArea.Inflate(1).Intersect(inner);
        wxRendererNative::Get().DrawFocusRect(this, dc, ring);
    }
}

wxRect CLabel::DrawTextLines(wxDC& dc, const wxString& text, const wxRect& rect) {
    const long style = GetWindowStyleFlag();
    wxString lines;
    const int accel = wxControl::FindAccelIndex(WithLineFeeds(text), &lines);
    int horizontal = wxALIGN_LEFT;
    int vertical = wxALIGN_TOP;
    bool wrap = true;
    if ((style & kCenterImage) != 0) {
        horizontal = wxALIGN_CENTRE_HORIZONTAL;
        wrap = false;
        if (!text.Contains("\r\n")) {
            // One line, centred both ways.
            vertical = wxALIGN_CENTRE_VERTICAL;
            lines.Replace("\n", " ");
        }
    } else {
        switch (style & kTypeMask) {
        case kCenter:
            horizontal = wxALIGN_CENTRE_HORIZONTAL;
            break;
        case kRight:
            horizontal = wxALIGN_RIGHT;
            break;
        case kLeftNoWordWrap:
            wrap = false;
            break;
        default:
            break;
        }
    }
    if (wrap) {
        lines = WrapText(*this, lines, rect.width);
    }
    wxRect covered;
    dc.DrawLabel(lines, wxNullBitmap, rect, horizontal | vertical, accel, &covered);
    return covered;
}

void CLabel::OnPaint(wxPaintEvent&) {
    const wxRect rect(GetClientSize());
    if (transparent_) {
        // Straight onto the parent's pixels.
        wxPaintDC dc(this);
        Paint(dc, rect);
    } else {
        wxBufferedPaintDC dc(this);
        Paint(dc, rect);
    }
}

void CLabel::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    // A window gets every click; only a link acts on it.
    if (linkMode_) {
        FollowLink();
    }
}

void CLabel::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (linkMode_ && !event.HasAnyModifiers() &&
        (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE)) {
        // Taken here, so that Return does not press the dialog's default button as well.
        FollowLink();
        return;
    }
    event.Skip();
}

void CLabel::FollowLink() {
    if (notifyParent_) {
        wxCommandEvent click(EVT_LABEL_CLICK, GetId());
        click.SetInt(kLabelClickCode);
        click.SetEventObject(this);
        HandleWindowEvent(click);
        return;
    }
    // Opened as one argument, never as a command line; a failure shows nothing, as a click on a
    // link that leads nowhere.
    platform::ShellOpen(GetLabel().utf8_string());
}
