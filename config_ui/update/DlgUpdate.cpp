/*
 * Runs the update check inside a dialog. OnInitDialog passes the caller's version, product,
 * language and proxy to checker_, then StartCheck launches a worker thread. The worker waits up to
 * startDelay_, calls Check, and posts DONE or FAILED followed by FINISHED. Handlers on the UI
 * thread show the result and links and re-enable the buttons. stopping_, guarded by waitLock_ and
 * signalled through wake_, cuts the delay short, while checker_.Abort cancels the download.
 * running_ and closeRequested_ let a close request during a check take effect only when FINISHED
 * arrives.
 */
#include "config_ui/update/DlgUpdate.h"

#include "config_ui/dialogs/DesktopOpen.h"
#include "config_ui/update/DlgProxySettings.h"
#include "config_ui/update/SystemProxy.h"
#include "controls/Label.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/hyperlink.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace plxmfc {

wxDEFINE_EVENT(EVT_UPDATECHECK_FINISHED, wxThreadEvent);
wxDEFINE_EVENT(EVT_UPDATECHECK_DONE, wxThreadEvent);
wxDEFINE_EVENT(EVT_UPDATECHECK_FAILED, wxThreadEvent);

namespace {

constexpr int kBannerBitmap = 27009;

constexpr const char* kNoUpdate = "No update available for your %s version (%d.%d.%d.%d).";
constexpr const char* kUpdateAvailable =
    "A new %s version is available.\nYou are using version %d.%d.%d.%d.\n"
    "The latest version is %d.%d.%d.%d\nPlease use the links below to "
    "update it.";
// The trailing blank separates this text from the code that OnCheckFailed appends.
constexpr const char* kCheckFailed = "Checking for update failed ";
constexpr const char* kPleaseWait = "Please wait...";
constexpr const char* kUpToDate = "%s is up-to-date";
constexpr const char* kAvailableTitle = "Update available";
constexpr const char* kErrorTitle = "Error";
constexpr const char* kCheckingTitle = "Checking for Updates";

} // namespace

CDlgUpdate::CDlgUpdate(wxWindow* parent, std::chrono::milliseconds startDelay)
    : CKeyboardDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE),
      startDelay_(startDelay), banner_(kBannerBitmap) {
    // wxAutoBufferedPaintDC in OnPaint needs the paint background style. With it, wxWidgets erases
    // nothing itself and the banner is painted in full.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    CreateControls();
    Bind(wxEVT_INIT_DIALOG, &CDlgUpdate::OnInitDialog, this);
    Bind(wxEVT_PAINT, &CDlgUpdate::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgUpdate::OnClose, this);
    Bind(wxEVT_BUTTON, &CDlgUpdate::OnProxy, this, kProxy);
    Bind(wxEVT_HYPERLINK, &CDlgUpdate::OnLink, this, kInfo);
    Bind(wxEVT_HYPERLINK, &CDlgUpdate::OnLink, this, kDownload);
    Bind(EVT_UPDATECHECK_DONE, &CDlgUpdate::OnCheckDone, this);
    Bind(EVT_UPDATECHECK_FAILED, &CDlgUpdate::OnCheckFailed, this);
    Bind(EVT_UPDATECHECK_FINISHED, &CDlgUpdate::OnCheckFinished, this);
}

CDlgUpdate::~CDlgUpdate() {
    StopWorker();
}

void CDlgUpdate::CreateControls() {
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    title_ = new CLabel(this, kTitle, kCheckingTitle, at(7, 52), size(201, 19));
    status_ = new CLabel(this, kStatus, "Checking for updates...", at(7, 73), size(221, 37));
    download_ = new wxGenericHyperlinkCtrl(this, kDownload, "&Download", wxEmptyString, at(80, 113),
                                           wxDefaultSize, wxHL_ALIGN_LEFT);
    info_ = new wxGenericHyperlinkCtrl(this, kInfo, "&Info", wxEmptyString, at(135, 113), wxDefaultSize,
                                       wxHL_ALIGN_LEFT);
    proxy_ = new wxButton(this, kProxy, "&Proxy...", at(7, 134), size(50, 14));
    ok_ = new wxButton(this, wxID_CANCEL, "Ok", at(178, 134), size(50, 14));
    // The links stay hidden until OnCheckDone finds a newer version.
    for (wxGenericHyperlinkCtrl* link : {download_, info_}) {
        link->SetBackgroundColour(*wxWHITE);
        link->Hide();
    }
    const wxSize client = size(236, 155);
    // The client area is at least as wide as the banner, so the banner is never cut off.
    SetClientSize(wxSize(std::max(client.x, banner_.Size().x), client.y));
}

void CDlgUpdate::OnInitDialog(wxInitDialogEvent&) {
    title_->SetBold(true).SetTransparent(true).SetPointSize(12);
    status_->SetBold(false).SetTransparent(true);
    // With the default version of INT_MAX in each part, no listed version counts as newer, so the
    // check reports no update.
    checker_.SetCurrentVersion(version[0], version[1], version[2], version[3]);
    checker_.SetProduct(productIndex);
    checker_.SetLanguage(languageIndex);
    // This build's downloads are listed under its own platform.
    checker_.SetPlatform(MRBUpdateLib::kPlatformLinux);
    // Without a system proxy the host is empty: the transfer then follows the environment.
    if (useSystemProxy != 0) {
        // This overwrites the caller's proxyHost and proxyPort. When no usable setting exists,
        // both come back empty and 0.
        MRBUpdateLib::GetSystemProxy(proxyPort, proxyHost, checker_.IsHttpsList());
    }
    checker_.SetProxyHost(proxyHost.c_str());
    checker_.SetProxyPort(proxyPort);
    StartCheck();
}

void CDlgUpdate::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    banner_.Paint(dc, GetClientSize());
}

int CDlgUpdate::StartCheck() {
    status_->SetText(kPleaseWait);
    title_->SetText(kCheckingTitle);
    // The previous worker has posted FINISHED, so it has nothing left to do but end.
    if (worker_.joinable()) {
        worker_.join();
    }
    checker_.ResetAbort();
    // A previous close or destruction may have set the flag; resetting it lets the new worker wait
    // out its delay again.
    stopping_ = false;
    try {
        worker_ = std::thread([this] { CheckThreadProc(); });
    } catch (const std::system_error&) {
        // std::thread reports a failed start with std::system_error. running_ then stays false and
        // the buttons keep their state.
        return kNoThread;
    }
    running_ = true;
    SetButtonsEnabled(false);
    for (wxGenericHyperlinkCtrl* link : {download_, info_}) {
        link->Hide();
        link->Disable();
    }
    // Escape must not end the dialog while the worker uses it.
    SetEscapeId(wxID_NONE);
    return 0;
}

void CDlgUpdate::CheckThreadProc() {
    {
        std::unique_lock guard(waitLock_);
        // The predicate returns at once when a stop comes before or during the wait. Either way
        // Check still runs, and cancelling it is left to checker_.Abort, which StopWorker and
        // OnClose call before setting stopping_.
        wake_.wait_for(guard, startDelay_, [this] { return stopping_; });
    }
    const int32_t result = checker_.Check();
    if (result == 0) {
        // wxQueueEvent is callable from any thread and takes ownership of the event, so the worker
        // never touches a control.
        wxQueueEvent(this, new wxThreadEvent(EVT_UPDATECHECK_DONE));
    } else {
        auto* failed = new wxThreadEvent(EVT_UPDATECHECK_FAILED);
        failed->SetInt(result);
        wxQueueEvent(this, failed);
    }
    // Posted after the result, so the dialog shows the outcome before OnCheckFinished re-enables
    // everything.
    wxQueueEvent(this, new wxThreadEvent(EVT_UPDATECHECK_FINISHED));
}

void CDlgUpdate::StopWorker() {
    // Abort comes first so a check already running stops. Setting stopping_ under the lock means a
    // worker between its predicate test and its wait cannot miss the notify.
    checker_.Abort();
    {
        const std::scoped_lock guard(waitLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void CDlgUpdate::OnClose(wxCloseEvent& event) {
    if (!running_) {
        // With no check running, skipping lets the default close handling end the dialog.
        event.Skip();
        return;
    }
    // The worker still uses the dialog: cancel its check and end when it has finished.
    closeRequested_ = true;
    checker_.Abort();
    {
        const std::scoped_lock guard(waitLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Vetoing keeps the dialog open until OnCheckFinished ends it, so the worker never outlives
    // the window it posts to.
    event.Veto();
}

void CDlgUpdate::SetButtonsEnabled(bool enable) {
    ok_->Enable(enable);
    proxy_->Enable(enable);
}

void CDlgUpdate::ShowLink(wxGenericHyperlinkCtrl& link, const char* address, const wxString& tip) {
    // A link without an address the list may name is not offered.
    if (*address == '\0') {
        return;
    }
    link.SetURL(wxString::FromUTF8(address));
    link.SetToolTip(tip);
    link.SetSize(link.GetBestSize());
    link.Enable();
    link.Show();
}

// Only the text changes here. The buttons are re-enabled by OnCheckFinished, which always follows.
void CDlgUpdate::OnCheckDone(wxThreadEvent&) {
    const wxString product = productName;
    switch (checker_.GetState()) {
    case MRBUpdateLib::UPDATE_STATE_UNKNOWN_PRODUCT:
    case MRBUpdateLib::UPDATE_STATE_NO_UPDATE:
        status_->SetText(
            wxString::Format(kNoUpdate, product, version[0], version[1], version[2], version[3]));
        title_->SetText(wxString::Format(kUpToDate, product));
        break;
    case MRBUpdateLib::UPDATE_STATE_AVAILABLE: {
        int32_t found[4];
        checker_.GetNewVersion(found[0], found[1], found[2], found[3]);
        status_->SetText(wxString::Format(kUpdateAvailable, product, version[0], version[1], version[2],
                                          version[3], found[0], found[1], found[2], found[3]));
        title_->SetText(kAvailableTitle);
        ShowLink(*download_, checker_.GetUpdateURL(), "Download");
        ShowLink(*info_, checker_.GetInfoURL(), "Information");
        break;
    }
    // This also covers a Check that returned 0 while leaving state_ at running, which happens for
    // an out-of-range platform or language.
    default:
        status_->SetText(kCheckFailed);
        title_->SetText(kErrorTitle);
        break;
    }
}

void CDlgUpdate::OnCheckFailed(wxThreadEvent& event) {
    status_->SetText(
        wxString(kCheckFailed) +
        wxString::Format(" (%08lX).", static_cast<unsigned long>(static_cast<uint32_t>(event.GetInt()))));
    title_->SetText(kErrorTitle);
    // Enabled here as well as in OnCheckFinished, so the buttons are usable as soon as the failure
    // is shown.
    SetButtonsEnabled(true);
}

void CDlgUpdate::OnCheckFinished(wxThreadEvent&) {
    running_ = false;
    SetButtonsEnabled(true);
    // Escape closes the dialog again now that no worker needs it.
    SetEscapeId(wxID_ANY);
    if (closeRequested_) {
        closeRequested_ = false;
        // The close request arrived while the check ran. It is carried out here, once the worker
        // has posted its last event.
        EndModal(wxID_CANCEL);
    }
}

void CDlgUpdate::OnLink(wxHyperlinkEvent& event) {
    // Handled here and not skipped, so the link never opens anything by itself.
    if (checker_.GetState() != MRBUpdateLib::UPDATE_STATE_AVAILABLE) {
        return;
    }
    // The address is fetched from the checker again, not from the control, and must pass
    // IsWebAddress before it is opened.
    const char* address = event.GetId() == kDownload ? checker_.GetUpdateURL() : checker_.GetInfoURL();
    if (!MRBUpdateLib::IsWebAddress(address)) {
        return;
    }
    OpenOnDesktop(address,
                  wxString::Format("The address could not be opened:\n%s", wxString::FromUTF8(address)));
}

void CDlgUpdate::OnProxy(wxCommandEvent&) {
    // The proxy button is disabled while a check runs, so no worker uses checker_ while the
    // settings change.
    CDlgProxySettings settings(this, checker_.IsHttpsList());
    settings.address = wxString::FromUTF8(checker_.GetProxyHost());
    if (checker_.GetProxyPort() != 0) {
        settings.port = wxString::Format("%d", static_cast<int>(checker_.GetProxyPort()));
    }
    settings.useSystemProxy = useSystemProxy;
    const int result = settings.ShowModal();
    proxyHost = settings.address.utf8_str().data();
    // The dialog has already limited a non-empty port to 1..65535. An empty port gives atoi 0,
    // which means port 80.
    proxyPort = static_cast<int32_t>(std::atoi(settings.port.utf8_str().data()));
    useSystemProxy = settings.useSystemProxy;
    // The values are applied even after Cancel, since the dialog returns the trimmed fields either
    // way. They take effect with the next check.
    checker_.SetProxyHost(proxyHost.c_str());
    checker_.SetProxyPort(proxyPort);
    if (result == wxID_OK) {
        // Only OK starts a new check with the changed proxy.
        StartCheck();
    }
}

} // namespace plxmfc
