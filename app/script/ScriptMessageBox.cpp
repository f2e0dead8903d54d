#include "app/script/ScriptMessageBox.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <span>

namespace {

// A button of the box: the toolkit's id for it, so that a button press reads the same to anyone
// watching the box's modal loop, its label and the MB_RET_ value it answers.
struct BoxButton {
    int id;
    const char* label;
    int result;
};

constexpr BoxButton kOk{wxID_OK, "OK", 1};
constexpr BoxButton kCancel{wxID_CANCEL, "Cancel", 2};
constexpr BoxButton kAbort{wxID_ABORT, "&Abort", 3};
constexpr BoxButton kRetry{wxID_RETRY, "&Retry", 4};
constexpr BoxButton kIgnore{wxID_IGNORE, "&Ignore", 5};
constexpr BoxButton kYes{wxID_YES, "&Yes", 6};
constexpr BoxButton kNo{wxID_NO, "&No", 7};

// What a box with one of the system's button sets offers: its buttons in the order the flags
// number them (MB_DEFBUTTON1, 2, 3), the order in which they stand from left to right (the
// toolkit's: the affirmative answer at the right end, Cancel before it; Abort, Retry, Ignore as
// they are named), and the answer of a box that nobody answers with a button, closed or never
// shown since the program is ending: Cancel where the box has it, else the answer that lets the
// least go on (OK, the only one, for an OK box; No; Abort). Nothing else comes back from a box.
struct ButtonSet {
    std::array<BoxButton, 3> numbered;
    std::array<size_t, 3> leftToRight; // indices into `numbered`
    size_t count;
    BoxButton unanswered;

    std::span<const BoxButton> Buttons() const { return {numbered.data(), count}; }
};

// Indexed by the button set of the flags: MB_OK 0, MB_OKCANCEL 1, MB_ABORTRETRYIGNORE 2,
// MB_YESNOCANCEL 3, MB_YESNO 4, MB_RETRYCANCEL 5.
constexpr ButtonSet kButtonSets[] = {
    {{kOk}, {0}, 1, kOk},
    {{kOk, kCancel}, {1, 0}, 2, kCancel},
    {{kAbort, kRetry, kIgnore}, {0, 1, 2}, 3, kAbort},
    {{kYes, kNo, kCancel}, {1, 2, 0}, 3, kCancel},
    {{kYes, kNo}, {1, 0}, 2, kNo},
    {{kRetry, kCancel}, {1, 0}, 2, kCancel},
};

constexpr int kButtonsMask = 0x0F;
constexpr int kIconMask = 0xF0;
constexpr int kDefaultButtonMask = 0xF00;
constexpr int kDefaultButtonShift = 8;

// A button set the system does not know shows OK alone.
const ButtonSet& ButtonSetOf(int flags) {
    const auto buttons = static_cast<size_t>(flags & kButtonsMask);
    return kButtonSets[buttons < std::size(kButtonSets) ? buttons : 0];
}

// The default button the flags name; one beyond the set's buttons is the first.
size_t DefaultButtonOf(const ButtonSet& set, int flags) {
    const auto named = static_cast<size_t>((flags & kDefaultButtonMask) >> kDefaultButtonShift);
    return named < set.count ? named : 0;
}

wxArtID IconOf(int flags) {
    switch (flags & kIconMask) {
    case 16:
        return wxART_ERROR;
    case 32:
        return wxART_QUESTION;
    case 48:
        return wxART_WARNING;
    case 64:
        return wxART_INFORMATION;
    default:
        return {};
    }
}

int ResultOf(const ButtonSet& set, int answer) {
    const std::span<const BoxButton> buttons = set.Buttons();
    const auto pressed = std::find_if(buttons.begin(), buttons.end(),
                                      [answer](const BoxButton& button) { return button.id == answer; });
    return pressed != buttons.end() ? pressed->result : set.unanswered.result;
}

// A word wider than `width` gets line breaks inside it, so that wrapping at spaces, which keeps a
// word whole, gives no line wider than `width`.
wxString BreakLongWords(const wxString& text, const wxFont& font, int width) {
    wxScreenDC dc;
    dc.SetFont(font);
    wxString broken;
    wxString word;
    const auto endWord = [&] {
        wxArrayInt extents;
        dc.GetPartialTextExtents(word, extents);
        int lineStart = 0;
        for (size_t i = 0; i < word.length(); ++i) {
            if (i > 0 && extents[i] - lineStart > width) {
                broken += '\n';
                lineStart = extents[i - 1];
            }
            broken += word[i];
        }
        word.clear();
    };
    for (const wxUniChar c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            endWord();
            broken += c;
        } else {
            word += c;
        }
    }
    endWord();
    return broken;
}

// The window manager's title bar shows the caption beside its buttons (the window's icon,
// minimise, maximise, close) in a font of its own, usually a small bold one. A box narrower than
// these cuts the caption short, so the box is at least as wide as the caption in its own font made
// bold, a square as high as a line of that font for each of the four buttons and two lines'
// height for the bar's margins.
int TitleBarWidth(const wxWindow& box) {
    const wxFont bold = box.GetFont().Bold();
    int width = 0;
    int height = 0;
    box.GetTextExtent(kProgramTitle, &width, &height, nullptr, nullptr, &bold);
    return width + 4 * (height + height / 2) + 2 * height;
}

} // namespace

int ShowScriptMessageBox(wxWindow* parent, std::string_view ansiText, int flags) {
    const ButtonSet& set = ButtonSetOf(flags);
    wxDialog box(parent, wxID_ANY, kProgramTitle);

    auto* content = new wxBoxSizer(wxHORIZONTAL);
    if (const wxArtID icon = IconOf(flags); !icon.empty()) {
        content->Add(new wxStaticBitmap(&box, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)),
                     wxSizerFlags().Top().DoubleBorder(wxRIGHT));
    }
    // The text scrolls where it does not fit the screen.
    auto* area = new wxScrolledWindow(&box, wxID_ANY);
    auto* text = new wxStaticText(area, wxID_ANY, wxString());
    const int wrapWidth = box.ConvertDialogToPixels(wxSize(240, 0)).x;
    // The script's text as it is: an '&' in it is no mnemonic.
    text->SetLabelText(BreakLongWords(AnsiToWx(ansiText), text->GetFont(), wrapWidth));
    text->Wrap(wrapWidth);
    auto* areaContent = new wxBoxSizer(wxVERTICAL);
    areaContent->Add(text);
    area->SetSizer(areaContent);
    const int lineHeight = text->GetCharHeight();
    area->SetScrollRate(lineHeight, lineHeight);
    const wxSize textSize = text->GetBestSize();
    area->SetMinSize(textSize);
    content->Add(area, wxSizerFlags(1).CentreVertical());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    const size_t defaultButton = DefaultButtonOf(set, flags);
    for (const size_t index : std::span(set.leftToRight.data(), set.count)) {
        const BoxButton& button = set.numbered[index];
        auto* shown = new wxButton(&box, button.id, button.label);
        row->Add(shown, wxSizerFlags().Border(wxLEFT));
        if (index == defaultButton) {
            shown->SetDefault();
            shown->SetFocus();
        }
    }
    // Each button ends the box with its own id. Escape and the window manager's close press the
    // button of the answer nobody gave, so a box closed without a button answers only what it
    // offers, and as it answers when it is never shown.
    box.Bind(wxEVT_BUTTON, [&box](wxCommandEvent& event) { box.EndModal(event.GetId()); });
    box.SetEscapeId(set.unanswered.id);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(content, wxSizerFlags(1).Expand().DoubleBorder(wxALL));
    column->Add(row, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxBOTTOM));
    column->SetMinSize(TitleBarWidth(box), -1);
    box.SetSizer(column);

    // The box stays within the screen's work area, with room left for the window manager's frame,
    // whose size is known only once the box shows: the text gives up what is too much, a scroll
    // bar taking its place beside or below it.
    const wxSize fitting = wxDisplay(parent != nullptr ? parent : &box).GetClientArea().GetSize() -
                           wxSize(2 * lineHeight, 3 * lineHeight);
    const wxSize room = fitting - (column->GetMinSize() - textSize);
    wxSize shown = textSize;
    if (shown.y > room.y) {
        shown.y = room.y;
        shown.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, area);
    }
    if (shown.x > room.x) {
        shown.x = room.x;
        shown.y = std::min(room.y, shown.y + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, area));
    }
    shown.IncTo(wxSize(lineHeight, lineHeight));
    area->SetMinSize(shown);
    column->SetSizeHints(&box);
    box.CentreOnParent();
    return ResultOf(set, box.ShowModal());
}

int UnansweredScriptMessageBoxResult(int flags) {
    return ButtonSetOf(flags).unanswered.result;
}
