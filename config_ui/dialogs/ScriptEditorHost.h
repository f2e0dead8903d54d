#pragma once

// What opens the script editor for a dialog that asks for it: the acquisition view, which knows
// the document and keeps the last section shown.
class IScriptEditorHost {
public:
    virtual ~IScriptEditorHost() = default;
    // Runs the script editor modally at a section (the order of settings::kScriptSections).
    virtual void OpenScriptEditorAt(int section) = 0;
};
