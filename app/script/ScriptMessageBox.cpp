#include "app/script/ScriptMessageBox.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"

#include <wx/msgdlg.h>

namespace {

enum Buttons {
    kOk = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5
};
enum Result {
    kRetOk = 1,
    kRetCancel = 2,
    kRetAbort = 3,
    kRetRetry = 4,
    kRetIgnore = 5,
    kRetYes = 6,
    kRetNo = 7
};
constexpr int kButtonsMask = 0x0F;
constexpr int kIconMask = 0xF0;
constexpr int kDefaultButtonMask = 0xF00;
constexpr int kDefaultButton2 = 0x100;
constexpr int kDefaultButton3 = 0x200;

long IconStyle(int flags) {
    switch (flags & kIconMask) {
    case 16:
        return wxICON_ERROR;
    case 32:
        return wxICON_QUESTION;
    case 48:
        return wxICON_WARNING;
    case 64:
        return wxICON_INFORMATION;
    default:
        return 0;
    }
}

long ButtonStyle(int buttons, int defaultButton) {
    switch (buttons) {
    case kOkCancel:
    case kRetryCancel:
        return wxOK | wxCANCEL | (defaultButton == kDefaultButton2 ? wxCANCEL_DEFAULT : 0);
    case kAbortRetryIgnore:
    case kYesNoCancel:
        return wxYES_NO | wxCANCEL |
               (defaultButton == kDefaultButton2   ? wxNO_DEFAULT
                : defaultButton == kDefaultButton3 ? wxCANCEL_DEFAULT
                                                   : 0);
    case kYesNo:
        return wxYES_NO | (defaultButton == kDefaultButton2 ? wxNO_DEFAULT : 0);
    default:
        return wxOK;
    }
}

int ResultOf(int buttons, int answer) {
    switch (answer) {
    case wxID_YES:
        return buttons == kAbortRetryIgnore ? kRetAbort : kRetYes;
    case wxID_NO:
        return buttons == kAbortRetryIgnore ? kRetRetry : kRetNo;
    case wxID_CANCEL:
        return buttons == kAbortRetryIgnore ? kRetIgnore : kRetCancel;
    default:
        return buttons == kRetryCancel ? kRetRetry : kRetOk;
    }
}

// A button set the system does not know shows OK alone.
int ButtonsOf(int flags) {
    const int buttons = flags & kButtonsMask;
    return buttons > kRetryCancel ? kOk : buttons;
}

} // namespace

int ShowScriptMessageBox(wxWindow* parent, std::string_view ansiText, int flags) {
    const int buttons = ButtonsOf(flags);
    wxMessageDialog box(parent, AnsiToWx(ansiText), kProgramTitle,
                        ButtonStyle(buttons, flags & kDefaultButtonMask) | IconStyle(flags));
    if (buttons == kAbortRetryIgnore) {
        box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    } else if (buttons == kRetryCancel) {
        box.SetOKCancelLabels("&Retry", wxMessageDialog::ButtonLabel(wxID_CANCEL));
    }
    return ResultOf(buttons, box.ShowModal());
}

int UnansweredScriptMessageBoxResult(int flags) {
    switch (ButtonsOf(flags)) {
    case kOk:
        return kRetOk;
    case kAbortRetryIgnore:
        return kRetAbort;
    case kYesNo:
        return kRetNo;
    default:
        return kRetCancel;
    }
}
