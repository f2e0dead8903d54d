/*
 * Implements the About dialog. The constructor builds the layout and binds the handlers; fonts,
 * colours and texts are applied later in OnInitDialog, followed by a relayout. OnPaint draws the
 * banner across the client area, then a focus ring around the read-only notice while that control
 * has focus; the notice's focus handlers refresh just that ring area. The link label and the
 * Credits button both open their target through OpenOnDesktop.
 */
#include "config_ui/dialogs/AboutDlg.h"

#include "app/ProgramTitle.h"
#include "app/shell/DialogEntryPoints.h"
#include "config_ui/dialogs/DesktopOpen.h"
#include "controls/Label.h"
#include "foundation/util/FileSystem.h"
#include "platform/system/ModulePath.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/msgdlg.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace {

constexpr const char* kProductText = "Dravik";
constexpr const char* kLegalNotice = "Copyright (C) Calvaro. All rights reserved.\n"
                                     "This program is protected by copyright law and international treaties.";
// The libraries this build links, each with its notice in the credits document.
constexpr const char* kThanks = "Many thanks to the developers of the Free Software used by Dravik:\n"
                                "- wxWidgets\n- GTK and GLib\n- LibXml2\n- libcurl\n- Scintilla\n"
                                "- JavaScriptCore\n- unixODBC\n\nFor details please see 'Credits...'!\n";
// COLORREF 0x858483 is red 0x83, green 0x84, blue 0x85.
const wxColour kNoticeText(0x83, 0x84, 0x85);
// The version label's point size is multiplied by this and truncated to a whole number before
// being set.
constexpr double kVersionFontScale = 1.4;
// How far outside the notice's frame the dialog draws the notice's focus ring.
constexpr int kNoticeRingMargin = 3;

// Returns the running module's folder with a trailing '/', or "./" when GetModulePath returns 0.
std::string ProgramFolder() {
    plx::CAStr path;
    if (plx::GetModulePath(path) == 0) {
        return "./";
    }
    return std::filesystem::path(path.c_str()).parent_path().string() + "/";
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent, std::string dataFolder)
    : CKeyboardDialog(parent, wxID_ANY, wxString("About ") + kProgramTitle),
      dataFolder_(std::move(dataFolder)), banner_(kBannerBitmap) {
    // wxBG_STYLE_PAINT tells wx that the paint handler draws the whole background, which the
    // wxAutoBufferedPaintDC in OnPaint relies on.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    CreateControls();
    ShowFocusRingFromTheStart();
    Bind(wxEVT_INIT_DIALOG, &CAboutDlg::OnInitDialog, this);
    Bind(wxEVT_PAINT, &CAboutDlg::OnPaint, this);
    // The label-click and button handlers are bound to single ids, kLink and kCredits, so other
    // controls' events pass them by.
    Bind(EVT_LABEL_CLICK, &CAboutDlg::OnLabelClick, this, kLink);
    Bind(wxEVT_BUTTON, &CAboutDlg::OnCredits, this, kCredits);
}

std::string CAboutDlg::DefaultDataFolder() {
    // Without it, the credits are looked for beside the program only.
    return platform::InstalledDataFolder().value_or(ProgramFolder());
}

// Lays out a vertical stack: a spacer as tall as the banner, three labels with 8-pixel margins,
// the notice, which takes any spare height, and a button row with Credits at the left and the
// default OK pushed right.
void CAboutDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Room for the banner, which the dialog paints itself at its right edge.
    top->AddSpacer(banner_.Size().y);
    productName_ = new CLabel(this, kProductName, wxEmptyString);
    version_ = new CLabel(this, kVersion, wxEmptyString);
    link_ = new CLabel(this, kLink, kWebSiteAddress);
    for (CLabel* label : {productName_, version_, link_}) {
        top->Add(label, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    }
    notice_ =
        new wxTextCtrl(this, kNotice, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(0, 70)),
                       wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    notice_->SetBackgroundColour(*wxWHITE);
    notice_->SetForegroundColour(kNoticeText);
    // The toolkit shows the notice's focus by a caret alone, which blinks: the dialog rings it.
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        notice_->Bind(type, [this](wxFocusEvent& event) {
            // Skip lets the text control handle focus as usual. Refreshing only the ring's
            // rectangle makes OnPaint draw the ring or paint over it.
            event.Skip();
            RefreshRect(NoticeRing());
        });
    }
    top->Add(notice_, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kCredits, "&Credits..."));
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(top);
    // The width comes from the banner so the banner spans the dialog; the height is the sizer's
    // minimum.
    SetClientSize(wxSize(banner_.Size().x, top->GetMinSize().y));
}

void CAboutDlg::OnInitDialog(wxInitDialogEvent&) {
    // The setters chain, each returning the label. The version label is set to 10 pt bold here,
    // then enlarged below.
    version_->SetTransparent(true).SetTextColor(*wxBLACK).SetFaceName("Arial").SetPointSize(10).SetBold(true);
    productName_->SetTransparent(true).SetTextColor(*wxBLACK).SetFaceName("Arial").SetPointSize(24).SetBold(
        false);
    link_->SetTransparent(true)
        .SetTextColor(wxColour(0, 0, 0xFF))
        .SetFaceName("Arial")
        .SetPointSize(8)
        .SetBold(false)
        .SetLinkMode(true, true)
        .SetLinkCursor(wxCursor(wxCURSOR_HAND));
    wxFont versionFont = version_->GetFont();
    versionFont.SetFractionalPointSize(
        static_cast<int>(versionFont.GetFractionalPointSize() * kVersionFontScale));
    versionFont.SetWeight(wxFONTWEIGHT_BOLD);
    version_->SetFont(versionFont);

    productName_->SetText(kProductText);
    version_->SetText(wxString::Format("Version %d.%d.%d.%d", kProgramVersion[0], kProgramVersion[1],
                                       kProgramVersion[2], kProgramVersion[3]));
    notice_->ChangeValue(wxString(kLegalNotice) + "\n\n" + kThanks);
    // The relayout follows the font changes and texts so the sizer measures the labels at their
    // final sizes.
    Layout();
}

wxWindow* CAboutDlg::InitialFocus() {
    return FindWindow(wxID_OK);
}

wxRect CAboutDlg::NoticeRing() const {
    // Inflate grows each side by the margin: a notice at x 8, y 100, 200 by 70 gives a ring at x
    // 5, y 97, 206 by 76.
    return notice_->GetRect().Inflate(kNoticeRingMargin);
}

void CAboutDlg::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    banner_.Paint(dc, GetClientSize());
    // The ring is drawn after the banner and only while the notice has focus.
    if (notice_->HasFocus()) {
        wxRendererNative::Get().DrawFocusRect(this, dc, NoticeRing());
    }
}

void CAboutDlg::OnLabelClick(wxCommandEvent&) {
    OpenOnDesktop(kWebSiteAddress,
                  wxString::Format("The web site could not be opened:\n%s", kWebSiteAddress));
}

void CAboutDlg::OnCredits(wxCommandEvent&) {
    const std::string beside = ProgramFolder() + kCreditsFile;
    const std::string installed = dataFolder_ + kCreditsFile;
    // The copy beside the program wins over the installed one; path is empty when neither exists.
    const std::string path = std::filesystem::exists(beside)      ? beside
                             : std::filesystem::exists(installed) ? installed
                                                                  : std::string();
    if (path.empty()) {
        // The message names only the path beside the program, even though the data folder was
        // checked too.
        wxMessageBox(wxString::FromUTF8(beside) + "\nThe system cannot find the file specified.",
                     kProgramTitle, wxOK | wxICON_ERROR, this);
        return;
    }
    OpenOnDesktop(path, wxString::Format("The credits could not be opened:\n%s", wxString::FromUTF8(path)));
}
