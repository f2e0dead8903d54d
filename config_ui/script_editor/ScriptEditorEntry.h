#pragma once

class CJavaScriptSettings;
class wxDocument;
class wxWindow;

// The script editor as the program's Script Editor command runs it: modal on the document's
// scripts, opened at `section`, which then holds the section it was closed at. Returns the dialog's
// result (wxID_OK when the document was updated).
int RunScriptEditor(wxWindow* parent, wxDocument& document, CJavaScriptSettings& scripts, int& section);
