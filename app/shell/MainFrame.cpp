#include "app/shell/MainFrame.h"

#include "app/CommandIds.h"
#include "app/ProgramTitle.h"
#include "app/shell/CommandUpdateRules.h"
#include "app/shell/MainMenu.h"
#include "app/view/DravikDoc.h"
#include "app/view/DravikForm.h"
#include "app/view/DravikView.h"
#include "controls/SystemTray.h"
#include "controls/TrueColorToolBar.h"
#include "foundation/strings/AStr.h"
#include "platform/errors/LastError.h"
#include "platform/system/ModulePath.h"
#include "platform/system/ShellOpen.h"
#include "platform/x11/GlobalHotKey.h"
#include "resources/ResourceImage.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <filesystem>

using namespace command_ids;

namespace {

constexpr int kTrayIconId = 128;
constexpr int kStateIcons[3] = {142, 141, 143};
constexpr int kToolBarButtons[] = {ID_FILE_NEW,
                                   ID_FILE_OPEN,
                                   ID_FILE_SAVE,
                                   wxID_SEPARATOR,
                                   ID_TOOLBAR_START,
                                   ID_COMMUNICATION_STOP,
                                   ID_VIEW_CLEAR_PROTOCOL,
                                   wxID_SEPARATOR,
                                   ID_CONFIGURATION_INTERFACE,
                                   ID_CONFIGURATION_HOTKEY,
                                   ID_CONFIGURATION_SCRIPT_EDITOR,
                                   ID_CONFIGURATION_PREFERENCES,
                                   wxID_SEPARATOR,
                                   ID_APP_ABOUT};
constexpr int kFileCommands[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS};
// The status bar: the message pane, then Caps Lock, Num Lock and Scroll Lock.
constexpr const char* kIndicatorTexts[] = {"UF", "NUM", "RF"};
constexpr wxKeyCode kIndicatorKeys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};

wxBitmap SmallIcon(int id) {
    wxImage image = LoadResourceImage(ResourceType::Icon, id);
    if (!image.IsOk()) {
        return wxBitmap();
    }
    const wxSize size = CSystemTray::SmallIconSize();
    if (image.GetSize() != size) {
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    }
    return wxBitmap(image);
}

} // namespace

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, kProgramTitle, wxDefaultPosition, wxSize(640, 480)) {
    for (int state = 0; state < 3; ++state) {
        stateIcons_[state] = SmallIcon(kStateIcons[state]);
    }
    SetMenuBar(main_menu::CreateMenuBar());

    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, ID_CONFIGURATION_LOGFILE, ID_HELP_CHECK_FOR_UPDATE);
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, ID_APP_EXIT);
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, ID_APP_ABOUT);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, ID_CONFIGURATION_LOGFILE,
         ID_HELP_CHECK_FOR_UPDATE);
    // The document manager answers the file commands' updates before the frame is asked, by rules
    // of its own (Save only for a modified document): the frame's rules answer there instead.
    // The manager may outlive the frame.
    for (const int command : kFileCommands) {
        manager->Bind(
            wxEVT_UPDATE_UI,
            [frame = wxWeakRef<CMainFrame>(this)](wxUpdateUIEvent& event) {
                if (frame) {
                    frame->OnUpdateCommand(event);
                } else {
                    event.Skip();
                }
            },
            command);
    }
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, ID_APP_ABOUT);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4);
    // The form's Exit button ends the program as the menu's Exit does.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter([this] { Close(); }); }, IDC_EXIT);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const DialogEntryPoints& dialogs = Dialogs();
            std::string text;
            // The view is asked again after the dialog: the run may have ended meanwhile.
            if (dialogs.testData && View() != nullptr && dialogs.testData(this, text) && View() != nullptr) {
                View()->OnTestData(text.c_str());
            }
        },
        IDC_TEST_DATA);
    Bind(wxEVT_MENU, &CMainFrame::OnToggleBar, this, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateBars, this, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR);
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_ICONIZE, &CMainFrame::OnIconize, this);
    Bind(wxEVT_MAXIMIZE, &CMainFrame::OnMaximize, this);
    Bind(EVT_TRAY_RESTORE, &CMainFrame::OnTrayRestore, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
}

CMainFrame::~CMainFrame() = default;

wxToolBar* CMainFrame::OnCreateToolBar(long style, wxWindowID id, const wxString& name) {
    toolBar_ = new CTrueColorToolBar(this, id, wxDefaultPosition, wxDefaultSize, style);
    toolBar_->SetName(name);
    return toolBar_;
}

bool CMainFrame::CreateBars() {
    if (CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT) == nullptr) {
        return false;
    }
    toolBar_->SetToolBitmapSize(wxSize(24, 24));
    const wxBitmap placeholder(24, 24);
    for (const int command : kToolBarButtons) {
        if (command == wxID_SEPARATOR) {
            toolBar_->AddSeparator();
        } else {
            toolBar_->AddTool(command, main_menu::ToolTipOf(command), placeholder,
                              main_menu::ToolTipOf(command), wxITEM_NORMAL);
            toolBar_->SetToolLongHelp(command, main_menu::PromptOf(command));
        }
    }
    toolBar_->Realize();
    if (!toolBar_->LoadTrueColorImages(24, 128, 0, 199)) {
        return false;
    }
    wxStatusBar* status = CreateStatusBar(4);
    if (status == nullptr) {
        return false;
    }
    const int widths[] = {-1, 40, 40, 40};
    status->SetStatusWidths(4, widths);
    SetStatusText("Ready");
    return true;
}

CDravikView* CMainFrame::View() const {
    wxDocument* document = m_docManager != nullptr ? m_docManager->GetCurrentDocument() : nullptr;
    return document != nullptr ? dynamic_cast<CDravikView*>(document->GetFirstView()) : nullptr;
}

CDravikDoc* CMainFrame::Document() const {
    return m_docManager != nullptr ? dynamic_cast<CDravikDoc*>(m_docManager->GetCurrentDocument()) : nullptr;
}

void CMainFrame::PrepareView(bool atStart) {
    CDravikView* view = View();
    if (view == nullptr) {
        return;
    }
    if (atStart && view->Form() != nullptr) {
        // The window starts at the size the form asks for.
        SetClientSize(view->Form()->GetBestSize());
    }
    RemoveExitItem();
    // At the program's start the window shows before a start at load, which runs from the main loop.
    view->OnInitialUpdate(atStart);
    FocusForm();
    if (!atStart && Document()->Settings().Common.StartMinimized != 0) {
        MinimizeMainWindow();
    }
    view->SetHotKeyRegistration(this);
    UnregisterHotKey();
    RegisterHotKey();
}

// --- Commands --------------------------------------------------------------------------------

void CMainFrame::OnCommand(wxCommandEvent& event) {
    CDravikView* view = View();
    CDravikDoc* document = Document();
    DialogEntryPoints& dialogs = Dialogs();
    const auto runDocumentDialog = [&](const DialogEntryPoints::DocumentDialog& dialog) {
        if (dialog && document != nullptr) {
            dialog(this, *document);
        }
    };
    switch (event.GetId()) {
    case ID_COMMUNICATION_START:
    case ID_TOOLBAR_START:
    case ID_COMMUNICATION_STOP:
        if (view != nullptr) {
            view->OnStartStop();
        }
        break;
    case ID_COMMUNICATION_RESTART:
        if (view != nullptr) {
            view->OnRestart();
        }
        break;
    case ID_VIEW_CLEAR_PROTOCOL:
        if (view != nullptr) {
            view->OnClearProtocol();
        }
        break;
    case ID_APP_EXIT:
    case ID_COMMUNICATION_EXIT_DRAVIK:
        // As the window's own close: asked after the command has returned.
        CallAfter([this] { Close(); });
        break;
    case ID_CONFIGURATION_INTERFACE:
        runDocumentDialog(dialogs.interfaceSettings);
        break;
    case ID_CONFIGURATION_DATA_PACKETS:
        runDocumentDialog(dialogs.dataPackets);
        break;
    case ID_CONFIGURATION_LOGFILE:
        runDocumentDialog(dialogs.logFile);
        break;
    case ID_CONFIGURATION_PREFERENCES:
        runDocumentDialog(dialogs.preferences);
        if (view != nullptr) {
            view->ApplyPreferences();
        }
        break;
    case ID_CONFIGURATION_SCRIPT_EDITOR:
        if (dialogs.scriptEditor && document != nullptr) {
            dialogs.scriptEditor(this, *document, LastScriptEditorSection());
        }
        break;
    case ID_CONFIGURATION_HOTKEY:
        if (dialogs.hotKey && document != nullptr) {
            UnregisterHotKey();
            dialogs.hotKey(this, *document, [this](int section) {
                LastScriptEditorSection() = section;
                wxCommandEvent open(wxEVT_MENU, ID_CONFIGURATION_SCRIPT_EDITOR);
                OnCommand(open);
            });
            RegisterHotKey();
        }
        break;
    case ID_FILE_SAVE_PASSWORD_PROTECTED:
        if (document != nullptr) {
            document->OnSavePasswordProtected();
        }
        break;
    case ID_FILE_UNLOCK:
        if (document != nullptr) {
            document->OnUnlock();
        }
        break;
    case ID_HELP_DOCUMENTATION:
        OpenDocumentation();
        break;
    case ID_HELP_WEB_SITE:
        OpenWebSite();
        break;
    case ID_APP_ABOUT:
        if (dialogs.about) {
            dialogs.about(this);
        }
        break;
    case ID_HELP_CHECK_FOR_UPDATE:
        if (dialogs.checkForUpdate) {
            dialogs.checkForUpdate(this, "Dravik", kProgramVersion, kUpdateProductIndex,
                                   kUpdateLanguageIndex);
        }
        break;
    default:
        event.Skip();
        break;
    }
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
    CDravikView* view = View();
    CDravikDoc* document = Document();
    const DialogEntryPoints& dialogs = Dialogs();
    bool available = view != nullptr;
    switch (event.GetId()) {
    case ID_CONFIGURATION_INTERFACE:
        available = available && static_cast<bool>(dialogs.interfaceSettings);
        break;
    case ID_CONFIGURATION_DATA_PACKETS:
        available = available && static_cast<bool>(dialogs.dataPackets);
        break;
    case ID_CONFIGURATION_LOGFILE:
        available = available && static_cast<bool>(dialogs.logFile);
        break;
    case ID_CONFIGURATION_PREFERENCES:
        available = available && static_cast<bool>(dialogs.preferences);
        break;
    case ID_CONFIGURATION_SCRIPT_EDITOR:
        available = available && static_cast<bool>(dialogs.scriptEditor);
        break;
    case ID_CONFIGURATION_HOTKEY:
        available = available && static_cast<bool>(dialogs.hotKey);
        break;
    case ID_APP_ABOUT:
        event.Enable(static_cast<bool>(dialogs.about));
        return;
    case ID_HELP_CHECK_FOR_UPDATE:
        event.Enable(static_cast<bool>(dialogs.checkForUpdate));
        return;
    default:
        break;
    }
    if (view == nullptr || document == nullptr) {
        event.Enable(false);
        return;
    }
    const CDocumentSettings& settings = document->Settings();
    CommandUpdateState state;
    state.running = view->IsRunning();
    state.connecting = view->IsConnecting();
    state.isProtected = settings.IsProtected();
    state.lockInterfaceSettings = settings.Common.LockInterfaceSettings != 0;
    state.lockPreferences = settings.Common.LockPreferences != 0;
    state.scriptingEnabled = settings.JavaScript.Enabled != 0;
    state.hotKeyEnabled = settings.HotKey.Enabled != 0;
    state.logFileEnabled = settings.File.Enabled != 0;
    if (const auto update = UpdateOfCommand(event.GetId(), state)) {
        event.Enable(available && update->enabled);
        if (event.IsCheckable()) {
            event.Check(update->checked);
        }
    }
}

void CMainFrame::OnToggleBar(wxCommandEvent& event) {
    wxWindow* bar = event.GetId() == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                                     : static_cast<wxWindow*>(GetStatusBar());
    if (bar != nullptr) {
        bar->Show(!bar->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateBars(wxUpdateUIEvent& event) {
    const wxWindow* bar = event.GetId() == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                                           : static_cast<wxWindow*>(GetStatusBar());
    event.Check(bar != nullptr && bar->IsShown());
}

void CMainFrame::OpenDocumentation() {
    // Beside an unpacked build the manual sits in ../Documentation; installed, in share/doc.
    const std::filesystem::path folder =
        platform::ModuleFolderOf(reinterpret_cast<const void*>(&SmallIcon)).value_or("./");
    std::filesystem::path path = folder / ".." / "Documentation" / "Dravik Documentation EN.pdf";
    if (!std::filesystem::exists(path)) {
        path = folder / ".." / "share" / "doc" / "dravik" / "Dravik Documentation EN.pdf";
    }
    const std::string target = path.lexically_normal().string();
    const auto report = [target](uint32_t error) {
        if (error != 0) {
            wxMessageBox(
                wxString::Format("The documentation could not be opened:\n%s", wxString::FromUTF8(target)),
                kProgramTitle, wxOK | wxICON_EXCLAMATION);
        }
    };
    if (!std::filesystem::exists(path)) {
        report(2);
    } else if (!platform::ShellOpen(target, report)) {
        report(platform::GetLastError());
    }
}

void CMainFrame::OpenWebSite() {
    const auto report = [](uint32_t error) {
        if (error != 0) {
            wxMessageBox(wxString::Format("The web site could not be opened:\n%s", kWebSiteAddress),
                         kProgramTitle, wxOK | wxICON_EXCLAMATION);
        }
    };
    if (!platform::ShellOpen(kWebSiteAddress, report)) {
        report(platform::GetLastError());
    }
}

// --- Tray ------------------------------------------------------------------------------------

void CMainFrame::MinimizeMainWindow() {
    // Behind the tray the window is only hidden: minimised first, a window not yet shown would
    // flash on the screen on its way there.
    if (MinimizeToTray()) {
        return;
    }
    Iconize(true);
    Show();
}

bool CMainFrame::MinimizeToTray() {
    CDravikDoc* document = Document();
    if (document == nullptr || document->Settings().Common.SystemTray == 0) {
        return false;
    }
    if (tray_ == nullptr) {
        auto tray = std::make_unique<CSystemTray>();
        tray->SetMenuSource([](unsigned) {
            auto bar = std::make_unique<wxMenuBar>();
            bar->Append(new wxMenu, "&File");
            bar->Append(new wxMenu, "C&onfiguration");
            bar->Append(main_menu::CreateCommunicationMenu(), main_menu::kCommunicationTitle);
            return bar;
        });
        if (!tray->Create(nullptr, "Dravik", stateIcons_[acquisitionState_], kTrayIconId)) {
            // No tray host: hiding the window would lose it, so it stays minimised on the task bar.
            return false;
        }
        tray_ = std::move(tray);
    }
    Hide();
    InsertCloseItem();
    return true;
}

void CMainFrame::UpdateTrayIcon() {
    if (tray_ != nullptr) {
        tray_->SetIcon(stateIcons_[acquisitionState_]);
    }
}

void CMainFrame::AnimateTrayIcon() {
    if (tray_ != nullptr) {
        tray_->Animate(250, 1);
    }
}

void CMainFrame::SetAcquisitionState(AcquisitionState state) {
    acquisitionState_ = state;
    UpdateTrayIcon();
}

void CMainFrame::FocusForm() {
    if (CDravikView* view = View(); view != nullptr && view->Form() != nullptr) {
        view->Form()->FocusFirstControl();
    }
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    event.Skip();
    // A minimised window has no client area, and one hidden behind the tray takes the size of its
    // X window, which need not be its own.
    if (tray_ == nullptr && !IsIconized()) {
        clientSizeBeforeTray_ = GetClientSize();
    }
}

void CMainFrame::OnIconize(wxIconizeEvent& event) {
    event.Skip();
    if (event.IsIconized()) {
        MinimizeToTray();
    } else if (IsShown()) {
        // Hiding the window behind the tray withdraws it, which the toolkit reports as no longer
        // minimised: only a window that shows again has come back from the tray.
        RestoreFromTray();
    }
}

void CMainFrame::OnMaximize(wxMaximizeEvent& event) {
    event.Skip();
    RestoreFromTray();
}

void CMainFrame::OnTrayRestore(wxCommandEvent&) {
    BringToFront();
}

void CMainFrame::Raise() {
    // The document manager raises the window it opens a document in, which would show a window
    // that is to start behind the tray, or is waiting there.
    if (IsShown()) {
        wxDocParentFrame::Raise();
    }
}

void CMainFrame::BringToFront() {
    if (tray_ != nullptr) {
        // Hidden, the window takes the size of its X window, which need not be its own: it comes
        // back at the size it went with, set before it maps, so the form is never laid out (and
        // scrolled to its focus) for a size it does not keep. The toolkit may count the window as
        // shown after a late map notice; hidden for certain, it takes the new size before it maps.
        Hide();
        SetClientSize(clientSizeBeforeTray_);
    }
    Iconize(false);
    Show();
    Raise();
    // A window shown again from behind the tray gets no word from the toolkit that it is no longer
    // minimised: its icon goes here.
    RestoreFromTray();
}

void CMainFrame::RestoreFromTray() {
    if (tray_ == nullptr) {
        return;
    }
    // The tray may be inside its own handler: it goes once that has returned.
    CallAfter([tray = std::shared_ptr<CSystemTray>(std::move(tray_))] {});
    RemoveCloseItem();
    // Hidden, the window lost its focus, and the toolkit gives a window that shows again its first
    // control that takes the keyboard, the read-only next log file name.
    FocusForm();
}

void CMainFrame::InsertCloseItem() {
    wxMenuBar* bar = GetMenuBar();
    const int index = bar != nullptr ? bar->FindMenu(main_menu::kCommunicationTitle) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) {
        return;
    }
    wxMenu* menu = bar->GetMenu(static_cast<size_t>(index));
    if (main_menu::FindMenuItem(*menu, main_menu::kCloseText) >= 0) {
        return;
    }
    const int restart = main_menu::FindMenuItem(*menu, main_menu::kRestartText);
    if (restart >= 0) {
        menu->Insert(static_cast<size_t>(restart) + 1, ID_COMMUNICATION_EXIT_DRAVIK, main_menu::kCloseText,
                     main_menu::PromptOf(ID_COMMUNICATION_EXIT_DRAVIK));
    }
}

void CMainFrame::RemoveCloseItem() {
    wxMenuBar* bar = GetMenuBar();
    const int index = bar != nullptr ? bar->FindMenu(main_menu::kCommunicationTitle) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) {
        return;
    }
    wxMenu* menu = bar->GetMenu(static_cast<size_t>(index));
    const int close = main_menu::FindMenuItem(*menu, main_menu::kCloseText);
    if (close >= 0) {
        menu->Destroy(menu->FindItemByPosition(static_cast<size_t>(close)));
    }
}

void CMainFrame::RemoveExitItem() {
    wxMenuBar* bar = GetMenuBar();
    if (bar != nullptr) {
        if (wxMenuItem* item = bar->FindItem(ID_COMMUNICATION_EXIT_DRAVIK)) {
            item->GetMenu()->Destroy(item);
        }
    }
}

// --- Hot key ---------------------------------------------------------------------------------

bool CMainFrame::RegisterHotKey() {
    CDravikDoc* document = Document();
    if (document == nullptr || document->Settings().HotKey.Enabled == 0) {
        return IsHotKeyRegistered();
    }
    if (hotKey_ == nullptr) {
        hotKey_ = std::make_unique<platform::x11::GlobalHotKey>([this] { OnHotKey(); });
    }
    const CHotKeySettings& settings = document->Settings().HotKey;
    if (hotKey_->Register(static_cast<uint32_t>(settings.KeyModifierFlags),
                          static_cast<uint32_t>(settings.VKey))) {
        return true;
    }
    const uint32_t error = platform::GetLastError();
    plx::CAStr line;
    line.Format("RegisterHotKey: (%08X, %s)", error, CDravikView::FormatSystemError(error).c_str());
    if (CDravikView* view = View()) {
        view->AddProtocolEntry(line.c_str(), eProtocolError);
    }
    // Off until the user switches it on again; the document's file is not changed by it.
    document->Settings().HotKey.Enabled = 0;
    return false;
}

void CMainFrame::UnregisterHotKey() {
    if (hotKey_ != nullptr) {
        hotKey_->Unregister();
    }
}

bool CMainFrame::IsHotKeyRegistered() const {
    return hotKey_ != nullptr && hotKey_->IsRegistered();
}

void CMainFrame::OnHotKey() {
    CDravikView* view = View();
    if (view == nullptr) {
        return;
    }
    if (view->IsRunning()) {
        view->RunOnHotkeyScript();
        return;
    }
    UnregisterHotKey();
    BringToFront();
    wxMessageBox("Please start a connection first!", "Dravik Hotkey", wxOK | wxICON_INFORMATION, this);
    RegisterHotKey();
}

// --- Closing ---------------------------------------------------------------------------------

void CMainFrame::OnClose(wxCloseEvent& event) {
    CDravikView* view = View();
    if (!closingWithoutQuestions_ && event.CanVeto() && view != nullptr && !view->CanClose()) {
        event.Veto();
        return;
    }
    // The document manager asks whether to save, then the frame goes.
    event.Skip();
}

void CMainFrame::CloseWithoutQuestions() {
    closingWithoutQuestions_ = true;
    if (CDravikView* view = View()) {
        view->StopWithoutQuestion(eCloseKeep);
    }
    if (CDravikDoc* document = Document()) {
        document->Modify(false);
    }
    Close(true);
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // The title follows the document's name, whatever changed it.
    CDravikDoc* document = Document();
    const wxString name = document != nullptr ? document->GetUserReadableName() : wxString("Dravik");
    const wxString title = name + " - " + kProgramTitle;
    if (GetTitle() != title) {
        SetTitle(title);
    }
    if (wxStatusBar* status = GetStatusBar()) {
        for (int i = 0; i < 3; ++i) {
            const wxString text = wxGetKeyState(kIndicatorKeys[i]) ? kIndicatorTexts[i] : "";
            if (status->GetStatusText(i + 1) != text) {
                status->SetStatusText(text, i + 1);
            }
        }
    }
}
