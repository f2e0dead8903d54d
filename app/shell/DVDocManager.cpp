/*
 * Runs the program's single document through the toolkit's document manager. Opening and creating
 * reuse the current document instead of adding a new one, every file goes to the one template, and
 * the file dialog adds the extension and asks before overwriting. The recent-file list is kept in
 * the registry between runs, and each change to it rebuilds the File menu's entries in place.
 */
#include "app/shell/DVDocManager.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MainMenu.h"
#include "app/view/DravikDoc.h"
#include "platform/registry/Registry.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

namespace {

constexpr const char* kRecentFileKey = "Software\\Calvaro\\Dravik\\2.0\\Recent File List";
// GTK matches patterns with case, so both spellings of the extension are listed.
constexpr const char* kFileFilter = "Dravik Files (*.DKI)|*.DKI;*.dki|All Files (*.*)|*";

} // namespace

CDVDocManager::CDVDocManager() : wxDocManager(0, false) {
    Bind(wxEVT_MENU, &CDVDocManager::OnNew, this, wxID_NEW);
    Bind(wxEVT_MENU, &CDVDocManager::OnOpen, this, wxID_OPEN);
    // Each recent-file id in this range reaches OnRecentFile, which takes the position in the list
    // from the id.
    Bind(wxEVT_MENU, &CDVDocManager::OnRecentFile, this, wxID_FILE1, wxID_FILE1 + kRecentFiles - 1);
}

wxString CDVDocManager::MakeNewDocumentName() {
    return "Dravik";
}

wxFileHistory* CDVDocManager::OnCreateFileHistory() {
    return new wxFileHistory(kRecentFiles);
}

// The path is ignored: any file, whatever its extension, opens with the first template, or with
// none when no template exists.
wxDocTemplate* CDVDocManager::FindTemplateForPath(const wxString&) {
    const wxList& templates = GetTemplates();
    return templates.empty() ? nullptr : static_cast<wxDocTemplate*>(templates.front());
}

wxDocTemplate* CDVDocManager::SelectDocumentPath(wxDocTemplate** templates, int templateCount, wxString& path,
                                                 long, bool save) {
    // The dialog's mode follows save: when save is false it asks for an existing file to open; a
    // cancelled dialog returns null.
    if (templateCount < 1 || !PromptFileName(path, !save)) {
        return nullptr;
    }
    return templates[0];
}

bool CDVDocManager::PromptFileName(wxString& name, bool open) {
    const wxFileName current(name);
    // The overwrite question is asked here rather than by the toolkit's dialog, which asks about
    // the name as typed, before the extension is added.
    wxFileDialog dialog(wxTheApp->GetTopWindow(), open ? "Open" : "Save As", current.GetPath(),
                        current.GetFullName(), kFileFilter,
                        open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    wxFileName chosen(dialog.GetPath());
    // Only a save with no extension gets one added: "report" becomes "report.DKI", while
    // "report.txt" is kept as it is.
    if (!open && !chosen.HasExt()) {
        chosen.SetExt("DKI");
    }
    // The question defaults to No, so pressing Enter keeps the existing file.
    if (!open && chosen.FileExists() &&
        wxMessageBox(wxString::Format("%s already exists.\nDo you want to replace it?", chosen.GetFullName()),
                     "Save As", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) != wxYES) {
        return false;
    }
    name = chosen.GetFullPath();
    return true;
}

bool CDVDocManager::OpenInPlace(const wxString& path) {
    auto* document = dynamic_cast<CDravikDoc*>(GetCurrentDocument());
    // The current document object is reused. If the user cancels the save question or the load
    // fails, the file is not added to the history and the view is not prepared.
    if (document == nullptr || !document->OnSaveModified() || !document->OnOpenDocument(path)) {
        return false;
    }
    AddFileToHistory(path);
    if (auto* frame = dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow())) {
        frame->PrepareView(false);
    }
    return true;
}

void CDVDocManager::OnNew(wxCommandEvent&) {
    auto* document = dynamic_cast<CDravikDoc*>(GetCurrentDocument());
    if (document == nullptr || !document->OnSaveModified() || !document->OnNewDocument()) {
        return;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow())) {
        frame->PrepareView(false);
    }
}

void CDVDocManager::OnOpen(wxCommandEvent&) {
    wxDocument* document = GetCurrentDocument();
    // The dialog starts at the current document's file, or empty when there is no document.
    wxString name = document != nullptr ? document->GetFilename() : wxString();
    if (PromptFileName(name, true)) {
        OpenInPlace(name);
    }
}

void CDVDocManager::OnRecentFile(wxCommandEvent& event) {
    const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
    wxFileHistory* history = GetFileHistory();
    // A stale id beyond the list's current length does nothing.
    if (history == nullptr || index >= history->GetCount()) {
        return;
    }
    const wxString path = history->GetHistoryFile(index);
    if (!wxFileName::FileExists(path)) {
        wxMessageBox(wxString::Format("The configuration file \"%s\" no longer exists.", path), kProgramTitle,
                     wxOK | wxICON_EXCLAMATION);
        // Through the manager, which rebuilds the menu from the list: a menu left as it was still
        // shows this file, and each of its entries opens the file listed below it.
        RemoveFileFromHistory(index);
        return;
    }
    OpenInPlace(path);
}

void CDVDocManager::AddFileToHistory(const wxString& file) {
    wxDocManager::AddFileToHistory(file);
    RefreshRecentFileMenu();
}

void CDVDocManager::RemoveFileFromHistory(size_t index) {
    wxDocManager::RemoveFileFromHistory(index);
    RefreshRecentFileMenu();
}

void CDVDocManager::RefreshRecentFileMenu() {
    auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
    wxMenuBar* bar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    wxFileHistory* history = GetFileHistory();
    if (bar == nullptr || history == nullptr) {
        return;
    }
    wxMenu* file = bar->GetMenu(0);
    // The first recent-file item marks the place.
    size_t first = 0;
    // When neither an entry nor the placeholder holds wxID_FILE1, the position is unknown and the
    // menu is left alone.
    if (file->FindChildItem(wxID_FILE1, &first) == nullptr) {
        return;
    }
    for (size_t i = 0; i < kRecentFiles; ++i) {
        if (wxMenuItem* item = file->FindChildItem(wxID_FILE1 + static_cast<int>(i))) {
            file->Destroy(item);
        }
    }
    if (history->GetCount() == 0) {
        // The disabled placeholder keeps wxID_FILE1 in the menu, so the next refresh still finds
        // the place.
        file->Insert(first, wxID_FILE1, main_menu::kRecentFilePlaceholder, main_menu::PromptOf(wxID_FILE1))
            ->Enable(false);
        return;
    }
    for (size_t i = 0; i < history->GetCount(); ++i) {
        const int id = wxID_FILE1 + static_cast<int>(i);
        // An "&" of the path is doubled to show as itself, not as the mnemonic of the letter after it.
        wxString path = history->GetHistoryFile(i);
        path.Replace("&", "&&");
        // Entries are inserted one after another from the marked position and numbered from 1,
        // with the digit serving as the mnemonic.
        file->Insert(first + i, id, wxString::Format("&%zu %s", i + 1, path), main_menu::PromptOf(id));
    }
}

void CDVDocManager::LoadRecentFiles() {
    const platform::Registry registry;
    // The list holds the newest first; adding the oldest first keeps that order.
    for (size_t i = kRecentFiles; i >= 1; --i) {
        if (const auto file = registry.GetString(kRecentFileKey, "File" + std::to_string(i))) {
            if (!file->empty()) {
                AddFileToHistory(AnsiToWx(*file));
            }
        }
    }
}

void CDVDocManager::SaveRecentFiles() {
    wxFileHistory* history = GetFileHistory();
    platform::Registry registry;
    registry.Update([&](platform::RegistryKey& root) {
        // The key is removed and rebuilt, so values left over from a longer earlier list do not
        // survive; File1 holds the newest entry.
        root.DeleteKey(kRecentFileKey);
        platform::RegistryKey& key = root.CreateKey(kRecentFileKey);
        for (size_t i = 0; history != nullptr && i < history->GetCount(); ++i) {
            key.SetValue("File" + std::to_string(i + 1), WxToAnsi(history->GetHistoryFile(i)));
        }
        return true;
    });
}
