#pragma once

#include "config_ui/dialogs/DialogBanner.h"
#include "config_ui/update/UpdateChecker.h"
#include "foundation/strings/AStr.h"
#include "platform/dialogs/KeyboardDialog.h"
#include <wx/event.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CLabel;
class wxButton;
class wxGenericHyperlinkCtrl;
class wxHyperlinkEvent;

namespace plxmfc {

// What the check's worker posts to the dialog: the result (DONE, or FAILED with the code as the
// event's int), then always FINISHED.
wxDECLARE_EVENT(EVT_UPDATECHECK_FINISHED, wxThreadEvent);
wxDECLARE_EVENT(EVT_UPDATECHECK_DONE, wxThreadEvent);
wxDECLARE_EVENT(EVT_UPDATECHECK_FAILED, wxThreadEvent);

// "Check for Updates": asks the maker's list for a newer version on a worker thread and shows
// the outcome, with links to the download and information pages of a newer version. The worker
// touches no control; it posts its result. The dialog never ends while a check runs: Escape does
// nothing then, and a close request cancels the check and ends the dialog when the worker has
// finished. Destroying the dialog cancels the check and waits for the worker.
class CDlgUpdate : public CKeyboardDialog {
public:
    enum : int {
        kBanner = 1163,
        kTitle = 1416,
        kStatus = 1458,
        kInfo = 1453,
        kDownload = 1454,
        kProxy = 1456,
    };
    static constexpr std::chrono::milliseconds kStartDelay{2000};
    static constexpr int kNoThread = 6;

    explicit CDlgUpdate(wxWindow* parent, std::chrono::milliseconds startDelay = kStartDelay);
    ~CDlgUpdate() override;

    // Set by the caller before the dialog runs.
    int32_t useSystemProxy = 1;
    plx::CAStr proxyHost;
    int32_t proxyPort = 0;
    int32_t version[4] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    wxString productName;
    int32_t productIndex = 6;
    int32_t languageIndex = 1;

    // 0 when the worker started, kNoThread when it could not.
    virtual int StartCheck();

    const MRBUpdateLib::CUpdateChecker& Checker() const { return checker_; }

private:
    void CreateControls();
    void OnInitDialog(wxInitDialogEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnProxy(wxCommandEvent& event);
    void OnLink(wxHyperlinkEvent& event);
    void OnCheckDone(wxThreadEvent& event);
    void OnCheckFailed(wxThreadEvent& event);
    void OnCheckFinished(wxThreadEvent& event);
    void CheckThreadProc();
    void StopWorker();
    void ShowLink(wxGenericHyperlinkCtrl& link, const char* address, const wxString& tip);
    void SetButtonsEnabled(bool enable);

    std::chrono::milliseconds startDelay_;
    MRBUpdateLib::CUpdateChecker checker_;
    CDialogBanner banner_;
    CLabel* title_ = nullptr;
    CLabel* status_ = nullptr;
    wxGenericHyperlinkCtrl* info_ = nullptr;
    wxGenericHyperlinkCtrl* download_ = nullptr;
    wxButton* proxy_ = nullptr;
    wxButton* ok_ = nullptr;
    bool running_ = false;
    bool closeRequested_ = false;
    std::mutex waitLock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace plxmfc
