#pragma once

#include "app/document/DocumentSettings.h"

#include <wx/docview.h>

// The program's document: one configuration, its five settings records. The view reads them for
// every start; the document commands fill and store them.
class CDravikDoc : public wxDocument {
public:
    CDravikDoc() = default;

    CDocumentSettings& Settings() { return settings_; }
    const CDocumentSettings& Settings() const { return settings_; }

private:
    CDocumentSettings settings_;

    wxDECLARE_DYNAMIC_CLASS(CDravikDoc);
};
