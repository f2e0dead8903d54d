#include "controls/SystemTray.h"

#include "controls/EmbeddedWindows.h"
#include "resources/ResourceImage.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/taskbar.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

wxDEFINE_EVENT(EVT_TRAY_RESTORE, wxCommandEvent);

namespace {

constexpr int kHostCheckMilliseconds = 1000;
constexpr size_t kPopupPosition = 2;

wxBitmap DefaultIcon() {
    wxImage image = LoadResourceImage(ResourceType::Icon, CSystemTray::kDefaultIconId);
    if (!image.IsOk()) {
        return {};
    }
    const wxSize size = CSystemTray::SmallIconSize();
    if (image.GetSize() != size) {
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    }
    return wxBitmap(image);
}

std::chrono::seconds WholeSeconds(std::chrono::steady_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch());
}

} // namespace

// The toolkit's icon. wx delivers the clicks and the popup menu's commands to it, not to a
// window; it routes them to its tray while the tray lives and ignores them after. It is released
// by Destroy(), which deletes it once the event it is handling has finished, as the tray may be
// deleted inside its own click handler. A menu popped up from it runs a nested loop, so its
// release waits for the popup's end.
class CSystemTray::TrayIcon : public wxTaskBarIcon {
public:
    explicit TrayIcon(CSystemTray& owner) : owner_(&owner) {
        Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) { Notify(kLeftButtonDoubleClick); });
        Bind(wxEVT_TASKBAR_CLICK, [this](wxTaskBarIconEvent&) { Notify(kRightButtonUp); });
        Bind(wxEVT_MENU, &ForwardCommand);
    }

    void Release() {
        owner_ = nullptr;
        RemoveIcon();
        if (inPopup_) {
            releaseAfterPopup_ = true;
        } else {
            Destroy();
        }
    }

    wxMenu* CreatePopupMenu() override { return owner_ != nullptr ? owner_->CreatePopupMenu() : nullptr; }

    bool ShowPopupMenu() {
        const std::unique_ptr<wxMenu> menu(CreatePopupMenu());
        if (!menu) {
            return false;
        }
        inPopup_ = true;
        PopupMenu(menu.get());
        inPopup_ = false;
        if (releaseAfterPopup_) {
            Destroy();
        }
        return true;
    }

private:
    void Notify(unsigned mouseMessage) {
        if (owner_ != nullptr) {
            owner_->OnTrayNotification(owner_->GetId(), mouseMessage);
        }
    }

    // The main window receives the command as one of its own menu commands, once the popup has
    // closed.
    static void ForwardCommand(wxCommandEvent& event) {
        if (wxWindow* main = wxTheApp->GetTopWindow()) {
            wxCommandEvent command(wxEVT_MENU, event.GetId());
            command.SetInt(event.GetInt());
            command.SetEventObject(main);
            main->GetEventHandler()->AddPendingEvent(command);
        }
    }

    CSystemTray* owner_;
    bool inPopup_ = false;
    bool releaseAfterPopup_ = false;
};

void CSystemTray::ReleaseTrayIcon::operator()(TrayIcon* icon) const {
    icon->Release();
}

wxSize CSystemTray::SmallIconSize() {
    // GTK has no small-icon metric (wx answers -1): the size Windows has by default.
    constexpr int kFallback = 16;
    const int width = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    const int height = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    return {width > 0 ? width : kFallback, height > 0 ? height : kFallback};
}

CSystemTray::CSystemTray(Clock clock) : clock_(std::move(clock)) {
    wxASSERT(wxIsMainThread());
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnAnimationTimer(); }, kAnimationTimerId);
    Bind(wxEVT_TIMER, &CSystemTray::OnHostCheck, this, kHostTimerId);
    std::vector<wxBitmap> defaults;
    if (wxBitmap icon = DefaultIcon(); icon.IsOk()) {
        defaults.push_back(icon);
    }
    SetIconList(std::move(defaults));
}

CSystemTray::~CSystemTray() {
    // The saved icon is not put back: the icon goes away with the tray.
    animationTimer_.Stop();
    hostTimer_.Stop();
    RemoveIcon();
}

bool CSystemTray::Create(wxWindow*, const wxString& tip, const wxBitmap& icon, unsigned id) {
    wxASSERT(wxIsMainThread());
    id_ = id;
    tip_ = tip;
    // wx would report success with no tray host and show nothing: the window would be lost.
    if (!wxTaskBarIcon::IsAvailable()) {
        enabled_ = false;
        return false;
    }
    if (!icon_) {
        icon_.reset(new TrayIcon(*this));
    }
    enabled_ = icon_->SetIcon(wxBitmapBundle(icon), tip_);
    ProtectEmbeddedWindows();
    if (enabled_) {
        shown_ = icon;
        hostTimer_.Start(kHostCheckMilliseconds);
    }
    return enabled_;
}

bool CSystemTray::SetIcon(const wxBitmap& icon) {
    if (!enabled_) {
        return false;
    }
    if (animationTimer_.IsRunning()) {
        // The owner's icon outlives the animation: it is the one shown once the animation ends.
        savedIcon_ = icon;
        return true;
    }
    return ShowIcon(icon);
}

bool CSystemTray::ShowIcon(const wxBitmap& icon) {
    if (!enabled_) {
        return false;
    }
    shown_ = icon;
    // Without a host the icon is shown once one comes.
    if (!icon_) {
        return true;
    }
    const bool shown = icon_->SetIcon(wxBitmapBundle(icon), tip_);
    ProtectEmbeddedWindows();
    return shown;
}

wxBitmap CSystemTray::GetIcon() const {
    return enabled_ ? shown_ : wxNullBitmap;
}

void CSystemTray::RemoveIcon() {
    if (!enabled_) {
        return;
    }
    hostTimer_.Stop();
    icon_.reset();
    enabled_ = false;
}

bool CSystemTray::SetIconList(std::vector<wxBitmap> icons) {
    iconList_ = std::move(icons);
    return true;
}

bool CSystemTray::Animate(unsigned stepMilliseconds, int durationSeconds) {
    StopAnimation();
    currentIndex_ = 0;
    start_ = clock_();
    durationSeconds_ = durationSeconds;
    savedIcon_ = GetIcon();
    const bool started = animationTimer_.Start(static_cast<int>(stepMilliseconds));
    StepAnimation();
    return started;
}

bool CSystemTray::StepAnimation() {
    if (iconList_.empty()) {
        return false;
    }
    currentIndex_ = (currentIndex_ + 1) % iconList_.size();
    return ShowIcon(iconList_[currentIndex_]);
}

bool CSystemTray::StopAnimation() {
    const bool wasRunning = animationTimer_.IsRunning();
    animationTimer_.Stop();
    if (savedIcon_.IsOk()) {
        ShowIcon(savedIcon_);
        savedIcon_ = wxNullBitmap;
    }
    return wasRunning;
}

void CSystemTray::OnAnimationTimer() {
    // Whole seconds of a clock that never steps back: an animation of n seconds ends between n
    // and n + 1 seconds after it started, whatever happens to the calendar clock meanwhile.
    const auto elapsed = WholeSeconds(clock_()) - WholeSeconds(start_);
    if (durationSeconds_ > 0 && elapsed.count() > durationSeconds_) {
        StopAnimation();
    } else {
        StepAnimation();
    }
}

long CSystemTray::OnTrayNotification(unsigned id, unsigned mouseMessage) {
    if (id != id_) {
        return 0;
    }
    switch (mouseMessage) {
    case kRightButtonUp:
        return icon_ && icon_->ShowPopupMenu() ? 1 : 0;
    case kLeftButtonDoubleClick:
        RequestRestore(id_);
        return 1;
    default:
        return 1;
    }
}

wxMenu* CSystemTray::CreatePopupMenu() {
    if (!menuSource_) {
        return nullptr;
    }
    const std::unique_ptr<wxMenuBar> menuBar = menuSource_(id_ & 0xFFFF);
    if (!menuBar || menuBar->GetMenuCount() <= kPopupPosition) {
        return nullptr;
    }
    wxMenu* popup = menuBar->Remove(kPopupPosition);
    // wx sends a popup of the tray no update events: the main window's rules apply here.
    if (wxWindow* main = wxTheApp->GetTopWindow()) {
        popup->UpdateUI(main->GetEventHandler());
    }
    return popup;
}

void CSystemTray::OnHostCheck(wxTimerEvent&) {
    if (!enabled_) {
        return;
    }
    const bool hostRuns = wxTaskBarIcon::IsAvailable();
    if (icon_ && !hostRuns) {
        // The host took the toolkit's icon window with it: a host that comes later gets a new one.
        icon_.reset();
        RequestRestore(id_);
    } else if (!icon_ && hostRuns) {
        icon_.reset(new TrayIcon(*this));
        ShowIcon(shown_);
    }
}

void CSystemTray::RequestRestore(unsigned id) {
    wxWindow* main = wxTheApp->GetTopWindow();
    if (main == nullptr) {
        return;
    }
    // Raising a hidden window shows it in the state it was hidden in, minimised perhaps: a window
    // behind the tray is raised by its own restore, once it is no longer minimised.
    if (main->IsShown()) {
        main->Raise();
    }
    wxCommandEvent restore(EVT_TRAY_RESTORE, static_cast<int>(id));
    restore.SetInt(kRestoreCommand);
    restore.SetEventObject(main);
    if (main->GetEventHandler()->ProcessEvent(restore)) {
        return;
    }
    if (auto* frame = wxDynamicCast(main, wxTopLevelWindow)) {
        frame->Iconize(false);
    }
    main->Show();
    main->Raise();
}
