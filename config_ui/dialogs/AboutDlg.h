#pragma once

#include "config_ui/dialogs/DialogBanner.h"
#include "platform/dialogs/KeyboardDialog.h"

#include <wx/gdicmn.h>

#include <string>

class CLabel;
class wxTextCtrl;

// The About box: the product's name and version, the maker's web address as a link, the legal
// notice with the libraries this build uses, and "Credits..." opening the credits document.
class CAboutDlg : public CKeyboardDialog {
public:
    enum : int {
        kBanner = 228,
        kProductName = 1029,
        kVersion = 1030,
        kLink = 1023,
        kNotice = 1020,
        kCredits = 200,
    };
    static constexpr int kBannerBitmap = 391;
    static constexpr const char* kCreditsFile = "Credits.htm";

    // The credits document is looked for beside the running program, then in `dataFolder`.
    explicit CAboutDlg(wxWindow* parent = nullptr, std::string dataFolder = DefaultDataFolder());

    // The folder, ending in '/', where the program's data files are installed.
    static std::string DefaultDataFolder();

protected:
    // OK, the default button: what the keyboard does first in an About box is close it.
    wxWindow* InitialFocus() override;

private:
    void CreateControls();
    // Where the notice's focus ring goes, round its frame.
    wxRect NoticeRing() const;
    void OnInitDialog(wxInitDialogEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLabelClick(wxCommandEvent& event);
    void OnCredits(wxCommandEvent& event);

    std::string dataFolder_;
    CDialogBanner banner_;
    CLabel* productName_ = nullptr;
    CLabel* version_ = nullptr;
    CLabel* link_ = nullptr;
    wxTextCtrl* notice_ = nullptr;
};
