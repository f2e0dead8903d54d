#pragma once

#include "app/document/DocumentSettings.h"

#include <wx/docview.h>

class CDravikView;

// The program's document: one configuration, its five settings records. The view reads them for
// every start; the document commands fill and store them.
class CDravikDoc : public wxDocument {
public:
    CDravikDoc() = default;

    CDocumentSettings& Settings() { return settings_; }
    const CDocumentSettings& Settings() const { return settings_; }

    // The document commands. New, Open and the save question run before the document is reloaded
    // in place; a running acquisition is asked about first. A document read from a file takes its
    // name and counts as saved there. Save As asks for the name through the document manager's file
    // prompt (SelectDocumentPath with `save` set).
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    bool OnSaveModified() override;
    bool Save() override;
    bool SaveAs() override;
    // Saves to `path`, or to a name chosen in the file dialog when it is empty; with `replace` the
    // document takes the name.
    bool DoSave(const wxString& path, bool replace);
    // Whether a running acquisition may be stopped for the command (it is then stopped).
    bool ConfirmCloseConnection();
    void OnSavePasswordProtected();
    void OnUnlock();

private:
    CDravikView* DravikView() const;

    CDocumentSettings settings_;
    bool usePassword_ = false;
    bool protectOnSave_ = false;
    bool saveCancelled_ = false;

    wxDECLARE_DYNAMIC_CLASS(CDravikDoc);
};
