#pragma once

#include <wx/docview.h>

// The program's document manager: one document and one view for the whole run, which New, Open
// and the recent files reload in place (file dialog, save question, then the document's own
// questions and reading) instead of closing and recreating them; the file prompt with the ".DKI"
// filter; the recent-file list kept in the registry.
class CDVDocManager : public wxDocManager {
public:
    static constexpr size_t kRecentFiles = 4;

    // Call Initialize() after construction (the file history is made by a virtual function).
    CDVDocManager();

    // The name of a new document.
    wxString MakeNewDocumentName() override;
    wxFileHistory* OnCreateFileHistory() override;

    // The one document template, whatever the file's extension: reading the file decides whether it
    // is a configuration, at the start as for the Open command (whose dialog offers all files).
    wxDocTemplate* FindTemplateForPath(const wxString& path) override;
    // The file prompt of Open, and of Save As (`save`): the file dialog starting at `path`, with the
    // chosen name in `path`; the first template, or nullptr when cancelled.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int templateCount, wxString& path,
                                      long flags, bool save = false) override;
    // Opens `path` into the current document; false when the document stays as it was.
    bool OpenInPlace(const wxString& path);

    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t index) override;
    // Puts the recent files into the main window's File menu, in the place before "E&xit".
    void RefreshRecentFileMenu();

    // The recent-file list: read from the registry at start, written at exit.
    void LoadRecentFiles();
    void SaveRecentFiles();

private:
    // The file dialog of Open (`open`) or Save As, starting at `name`; false when cancelled.
    // A name typed without an extension gets ".DKI".
    bool PromptFileName(wxString& name, bool open);
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);
};
