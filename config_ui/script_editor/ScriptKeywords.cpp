/*
 * Loads the script keyword lists into an editor, as the lexer's keyword sets for colouring and as
 * completion words.
 */
#include "config_ui/script_editor/ScriptKeywords.h"

#include "config_ui/script_editor/MRBScintillaCtrl.h"

#include <string>

namespace script_editor {

void ApplyScriptKeywords(CMRBScintillaCtrl& editor) {
    const std::string words = std::string(kJavaScriptWords) + " " + kScriptFunctionWords;
    editor.SetKeyWords(0, wxString::FromAscii(words.c_str()));
    editor.SetKeyWords(1, wxString::FromAscii(kScriptConstantWords));
    editor.ClearAutoCompleteWords();
    // Words in two lists, such as true, false, null and undefined, are kept once by the keyword
    // set.
    for (const char* list : {kJavaScriptWords, kScriptFunctionWords, kScriptConstantWords}) {
        editor.AddAutoCompleteWords(list, " ");
    }
}

} // namespace script_editor
