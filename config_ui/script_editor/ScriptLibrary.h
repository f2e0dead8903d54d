#pragma once

#include "config_ui/script_editor/CategoryItem.h"
#include "foundation/core/PtrVector.h"
#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMDocument.h"

// The snippet and sample library as the script editor shows it: the parsed file and the
// categories read from it, with their entries.
class CScriptLibrary {
public:
    // Loads the file (a bare name is looked for as the program looks for its data files). Returns
    // the message that tells the operator why it could not be read, or an empty text.
    plx::CAStr Load(const char* fileName);
    // Reads the categories anew from the loaded file: every element child of the root is a
    // category, and categories without entries are left out.
    void Parse();

    const plx::CPtrVector<CategoryItem>& Categories() const { return categories_; }

    // A labelled description block, continuation lines indented by a tab; none for an empty text.
    static plx::CAStr FormatDescriptionField(const char* label, const char* text);

private:
    MRBXmlLib::XmlDOMDocument document_;
    plx::CPtrVector<CategoryItem> categories_;
};
