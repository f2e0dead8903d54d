#pragma once

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class wxMenu;
class wxMenuBar;
class wxWindow;

// The restore request a tray sends the program's main window, standing for the system command
// SC_RESTORE: its int is 0xF120 and its id the tray's icon id. A window that handles it shows
// itself again (and may delete the tray while handling it); when nothing handles it, the tray
// un-minimises, shows and raises the window itself, so the window is never lost.
wxDECLARE_EVENT(EVT_TRAY_RESTORE, wxCommandEvent);

// One icon in the notification area (an XEmbed tray host), with a short timed animation over a
// list of icons. A left click asks the main window to restore; a right click pops up entry 2 of
// the menu that the menu source gives for the icon id, and the command chosen there reaches the
// main window as an ordinary menu command. When the tray host goes away while the icon shows,
// the main window is asked to restore as well; a tray still there when a host comes back shows
// its icon there again. User-interface thread only.
class CSystemTray : public wxEvtHandler {
public:
    static constexpr int kAnimationTimerId = 4567;
    static constexpr int kDefaultIconId = 162;
    static constexpr unsigned kLeftButtonDoubleClick = 0x203;
    static constexpr unsigned kRightButtonUp = 0x205;
    static constexpr int kRestoreCommand = 0xF120;

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The menu resource with the given id (its popups in order), a fresh copy at each call, or
    // nullptr when there is none.
    using MenuSource = std::function<std::unique_ptr<wxMenuBar>(unsigned menuId)>;

    // The default icon list is icon 162 at the small-icon size. `clock` stands in for the
    // steady clock in tests.
    explicit CSystemTray(Clock clock = std::chrono::steady_clock::now);
    ~CSystemTray() override;
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // Shows `icon` with the tooltip `tip`. false, and every later SetIcon/GetIcon/RemoveIcon
    // inert, when no tray host runs. Tray events come to the tray itself, so `parent` only
    // documents the owner, as the main window is the target of every request.
    bool Create(wxWindow* parent, const wxString& tip, const wxBitmap& icon, unsigned id);
    void SetMenuSource(MenuSource source) { menuSource_ = std::move(source); }

    // Shows `icon`; while an animation runs, `icon` is the one the animation puts back at its end.
    bool SetIcon(const wxBitmap& icon);
    // The icon shown (an animation's frame while one runs), or an invalid bitmap while no icon
    // shows.
    wxBitmap GetIcon() const;
    void RemoveIcon();

    bool SetIconList(std::vector<wxBitmap> icons);
    // Shows the list's icons in turn every stepMilliseconds (entry 1, 2, ..., 0) and puts the
    // icon shown before (or the one SetIcon gave meanwhile) back once more than durationSeconds
    // whole seconds have passed; 0 or less runs until StopAnimation. A running animation is
    // stopped (its icon put back) first.
    bool Animate(unsigned stepMilliseconds, int durationSeconds);
    bool StepAnimation();
    // false when no animation ran.
    bool StopAnimation();
    // One animation step of the timer: stops once the duration has passed, else steps.
    void OnAnimationTimer();

    // A mouse message for icon `id`: 0 for another icon or when nothing was done, else 1.
    // kRightButtonUp pops up the menu, kLeftButtonDoubleClick asks the main window to restore;
    // after that request the tray may no longer exist.
    virtual long OnTrayNotification(unsigned id, unsigned mouseMessage);

    // Popup 2 of a fresh copy of the icon id's menu, its items enabled and checked by the main
    // window's update rules; nullptr when there is no menu source, menu or popup. The caller
    // owns it.
    wxMenu* CreatePopupMenu();

    unsigned GetId() const { return id_; }
    // The small-icon size the default icon list is drawn at.
    static wxSize SmallIconSize();

private:
    class TrayIcon;
    struct ReleaseTrayIcon {
        void operator()(TrayIcon* icon) const;
    };

    bool ShowIcon(const wxBitmap& icon);
    void OnHostCheck(wxTimerEvent& event);
    // Raises the main window and sends it the restore request. The caller touches nothing of the
    // tray afterwards.
    static void RequestRestore(unsigned id);

    Clock clock_;
    std::unique_ptr<TrayIcon, ReleaseTrayIcon> icon_;
    bool enabled_ = false;
    unsigned id_ = 0;
    wxString tip_;
    wxBitmap shown_;
    MenuSource menuSource_;

    std::vector<wxBitmap> iconList_;
    size_t currentIndex_ = 0;
    wxTimer animationTimer_{this, kAnimationTimerId};
    std::chrono::steady_clock::time_point start_;
    int durationSeconds_ = 0;
    wxBitmap savedIcon_;

    // Notices a tray host that went away while the icon shows, and one that comes back.
    static constexpr int kHostTimerId = kAnimationTimerId + 1;
    wxTimer hostTimer_{this, kHostTimerId};
};
