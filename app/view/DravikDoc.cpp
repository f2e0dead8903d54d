#include "app/view/DravikDoc.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"
#include "app/dialogs/PasswordDlg.h"
#include "app/document/ConfigurationFile.h"
#include "app/view/DravikView.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <unistd.h>

namespace {

// The file name in the program's code page, or nullopt (with a message) for a name that the code
// page cannot hold: opening or writing it under a substituted name would touch another file.
std::optional<std::string> AnsiPathOf(const wxString& path) {
    std::string ansi = WxToAnsi(path);
    if (AnsiToWx(ansi) != path) {
        wxMessageBox(wxString::Format("The file name \"%s\" holds characters this program cannot use.", path),
                     kProgramTitle, wxOK | wxICON_EXCLAMATION);
        return std::nullopt;
    }
    return ansi;
}

// The reason of a failed read or write for a message: the XML library ends its texts with a line
// break, which would show as an empty last line.
wxString ReasonOf(const plx::CErrorInfo& error) {
    return AnsiToWx(error.GetMessage()).Trim();
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CDravikDoc, wxDocument);

CDravikView* CDravikDoc::DravikView() const {
    return dynamic_cast<CDravikView*>(GetFirstView());
}

bool CDravikDoc::ConfirmCloseConnection() {
    CDravikView* view = DravikView();
    if (view == nullptr || !view->IsRunning()) {
        return true;
    }
    if (wxMessageBox("The current connection will be closed.\nContinue?", kProgramTitle,
                     wxOK | wxCANCEL | wxICON_QUESTION) != wxOK) {
        return false;
    }
    return view->Stop() != 0;
}

bool CDravikDoc::OnNewDocument() {
    if (!ConfirmCloseConnection()) {
        return false;
    }
    Modify(false);
    SetDocumentSaved(false);
    m_documentFile.clear();
    SetTitle(GetDocumentManager()->MakeNewDocumentName());
    settings_.SetDefaults();
    usePassword_ = false;
    protectOnSave_ = false;
    saveCancelled_ = false;
    UpdateAllViews();
    return true;
}

bool CDravikDoc::OnOpenDocument(const wxString& path) {
    if (!ConfirmCloseConnection()) {
        return false;
    }
    const auto ansiPath = AnsiPathOf(path);
    if (!ansiPath) {
        return false;
    }
    plx::CErrorInfo error;
    switch (configuration_file::Read(ansiPath->c_str(), settings_, error)) {
    case configuration_file::ReadResult::Refused:
        wxMessageBox("Invalid configuration file detected.\nConfiguration will not be loaded.", kProgramTitle,
                     wxOK | wxICON_EXCLAMATION);
        return false;
    case configuration_file::ReadResult::Unreadable:
        wxMessageBox(
            wxString::Format("The configuration file \"%s\" could not be read:\n%s", path, ReasonOf(error)),
            kProgramTitle, wxOK | wxICON_EXCLAMATION);
        return false;
    case configuration_file::ReadResult::Loaded:
        break;
    }
    // The document is now the file's, however it was opened (at start or by a command): Save
    // writes it back there.
    SetFilename(path, true);
    SetTitle(wxFileName(path).GetFullName());
    Modify(false);
    SetDocumentSaved(true);
    UpdateAllViews();
    return true;
}

bool CDravikDoc::OnSaveDocument(const wxString& path) {
    CPasswordDlg prompt(1, nullptr);
    saveCancelled_ = false;
    usePassword_ = !settings_.Common.Password.IsEmpty();
    if (protectOnSave_) {
        if (prompt.ShowModal() != wxID_OK) {
            usePassword_ = false;
            protectOnSave_ = false;
            saveCancelled_ = true;
            return false;
        }
        settings_.Common.Password = prompt.m_password.c_str();
        settings_.Common.LockInterfaceSettings = prompt.m_lockInterface;
        settings_.Common.LockPreferences = prompt.m_lockPreferences;
        usePassword_ = true;
    }
    protectOnSave_ = false;
    const auto ansiPath = AnsiPathOf(path);
    if (!ansiPath) {
        return false;
    }
    plx::CErrorInfo error;
    if (configuration_file::Write(ansiPath->c_str(), settings_, error) != 0) {
        // Saying nothing would let the user believe the configuration was kept.
        wxMessageBox(
            wxString::Format("The configuration could not be saved to \"%s\":\n%s", path, ReasonOf(error)),
            kProgramTitle, wxOK | wxICON_EXCLAMATION);
        return false;
    }
    Modify(false);
    return true;
}

bool CDravikDoc::DoSave(const wxString& path, bool replace) {
    wxString name = path;
    if (name.empty()) {
        name = GetFilename();
        if (name.empty() && replace) {
            name = GetTitle().BeforeFirst(':').BeforeFirst('/').BeforeFirst('\\') + ".DKI";
        }
        // The document manager's file prompt, asked to save, starts at `name` and gives the chosen
        // name in it.
        wxDocTemplate* documentTemplate = GetDocumentTemplate();
        if (GetDocumentManager()->SelectDocumentPath(&documentTemplate, 1, name, 0, true) == nullptr) {
            return false;
        }
    }
    bool saved = false;
    {
        wxBusyCursor wait;
        saved = OnSaveDocument(name);
    }
    if (!saved) {
        // The file of that name stays as it was: the writer replaces it only once complete.
        return false;
    }
    if (replace) {
        SetFilename(name, true);
        SetTitle(wxFileName(name).GetFullName());
        SetDocumentSaved(true);
        GetDocumentManager()->AddFileToHistory(name);
    }
    return true;
}

bool CDravikDoc::Save() {
    const wxString path = GetFilename();
    // A new document or a file that cannot be written goes through Save As.
    if (path.empty() || !GetDocumentSaved() || access(path.utf8_str(), W_OK) != 0) {
        return DoSave(wxString(), true);
    }
    return DoSave(path, true);
}

bool CDravikDoc::SaveAs() {
    return DoSave(wxString(), true);
}

bool CDravikDoc::OnSaveModified() {
    if (!IsModified()) {
        return true;
    }
    switch (wxMessageBox("The configuration parameters changed.\nDo you want to save the configuration?",
                         kProgramTitle, wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION)) {
    case wxYES:
        return Save();
    case wxNO:
        return true;
    default:
        return false;
    }
}

void CDravikDoc::OnSavePasswordProtected() {
    protectOnSave_ = true;
    SaveAs();
    protectOnSave_ = false;
}

void CDravikDoc::OnUnlock() {
    if (!ConfirmCloseConnection()) {
        return;
    }
    CPasswordDlg prompt(0, nullptr);
    prompt.m_lockInterfaceEnabled = 0;
    prompt.m_lockPreferencesEnabled = 0;
    prompt.m_lockInterface = settings_.Common.LockInterfaceSettings;
    prompt.m_lockPreferences = settings_.Common.LockPreferences;
    if (prompt.ShowModal() != wxID_OK) {
        return;
    }
    if (prompt.m_password != settings_.Common.Password.c_str()) {
        wxMessageBox("Wrong password!", kProgramTitle, wxOK | wxICON_NONE);
        return;
    }
    // The file on disk stays protected until the document is saved; the locks stay in memory,
    // without effect while there is no password.
    settings_.Common.Password.Empty();
}
