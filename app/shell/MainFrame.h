#pragma once

#include "app/script/HotKeyRegistration.h"
#include "app/shell/DialogEntryPoints.h"
#include "app/view/AcquisitionTray.h"

#include <wx/bitmap.h>
#include <wx/docview.h>

#include <memory>

class CDravikDoc;
class CDravikView;
class CSystemTray;
class CTrueColorToolBar;

namespace platform::x11 {
class GlobalHotKey;
}

// The main window: menu bar, tool bar and status bar around the acquisition view's form, the
// view's commands and their enabling, the global hot key, and the notification-area icon while the
// window is minimised to the tray.
class CMainFrame : public wxDocParentFrame, public IAcquisitionTray, public IHotKeyRegistration {
public:
    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // Creates the tool bar with its true-colour images and the status bar; false when either fails.
    bool CreateBars();

    CDravikView* View() const;
    CDravikDoc* Document() const;

    // Prepares the view for the document (after the start, New and Open): the view's own steps,
    // the menu without its exit item, the start minimised, the hot key.
    void PrepareView(bool atStart);
    // Hides the window behind the tray icon when the document asks so and a tray host runs;
    // otherwise minimises it to the task bar.
    void MinimizeMainWindow();
    // Hides the window behind a notification-area icon when the document asks for the tray and a
    // tray host runs (true); otherwise leaves it as it is.
    bool MinimizeToTray();
    // Only a shown window comes to the front: raising a hidden one would show it.
    void Raise() override;
    void UpdateTrayIcon();
    // Ends the program as the Exit command does, but asks nothing: a running acquisition stops
    // (OnStop runs) keeping its buffered log, the document is left unsaved. Only where no handler
    // runs below it: the view and the engine go.
    void CloseWithoutQuestions();

    // The dialogs the commands open (filled by the dialogs' library), and the section the script
    // editor was last closed at ("OnData" at start).
    DialogEntryPoints& Dialogs() { return dialogs_; }
    int& LastScriptEditorSection() { return lastScriptEditorSection_; }
    AcquisitionState GetAcquisitionState() const { return acquisitionState_; }

    // IAcquisitionTray
    void AnimateTrayIcon() override;
    void SetAcquisitionState(AcquisitionState state) override;

    bool IsTrayShown() const { return tray_ != nullptr; }

    // The hot key, as the view and its scripts switch it.
    bool RegisterHotKey() override;
    void UnregisterHotKey() override;
    bool IsHotKeyRegistered() const;

private:
    wxToolBar* OnCreateToolBar(long style, wxWindowID id, const wxString& name) override;

    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnUpdateBars(wxUpdateUIEvent& event);
    void OnToggleBar(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnMaximize(wxMaximizeEvent& event);
    void OnTrayRestore(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnHotKey();

    // Shows the window un-minimised and in front, without the tray icon it may have been behind.
    void BringToFront();
    void RestoreFromTray();
    void FocusForm();
    void InsertCloseItem();
    void RemoveCloseItem();
    void RemoveExitItem();
    void OpenDocumentation();
    void OpenWebSite();

    std::unique_ptr<CSystemTray> tray_;
    // The window's last client size before it went behind the tray icon.
    wxSize clientSizeBeforeTray_;
    wxBitmap stateIcons_[3];
    CTrueColorToolBar* toolBar_ = nullptr;
    std::unique_ptr<platform::x11::GlobalHotKey> hotKey_;
    bool closingWithoutQuestions_ = false;
    DialogEntryPoints dialogs_;
    int lastScriptEditorSection_ = 2;
    AcquisitionState acquisitionState_ = eAcquisitionError;
};
