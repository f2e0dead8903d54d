#pragma once

#include "config_ui/script_editor/KeywordSet.h"
#include "foundation/strings/AStr.h"

#include <wx/stc/stc.h>

#include <map>
#include <string>

// A script editor: JavaScript colouring, line numbers, two-column space indentation, keyword
// completion, automatic indentation, brace highlighting, and call and hover tips for the
// signatures and tips it is given. It takes and gives its text in the ANSI code page and holds
// it as UTF-8, converted here, so no byte of a script is lost whatever the process locale.
// Scintilla's notifications end at the control; its parent sees none of them.
class CMRBScintillaCtrl : public wxStyledTextCtrl {
public:
    // The last brace highlight: a pair, an unmatched brace (partner -1) or none (both -1).
    struct BraceMark {
        int position = -1;
        int partner = -1;
        bool unmatched = false;
    };

    CMRBScintillaCtrl();
    CMRBScintillaCtrl(const CMRBScintillaCtrl&) = delete;
    CMRBScintillaCtrl& operator=(const CMRBScintillaCtrl&) = delete;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                long style = wxBORDER_SIMPLE | wxTAB_TRAVERSAL);

    void SetEditorDefaults();
    void ApplyJavaScriptStyles();

    void ClearAutoCompleteWords() { autoCompleteWords_.Clear(); }
    // Every token of list, split at any character of delimiters.
    void AddAutoCompleteWords(const std::string& list, const std::string& delimiters);
    // Call tips and hover tips, for texts that hold no character beyond ASCII.
    void AddCallTipSignatures(const std::string& list, const std::string& delimiters);
    void SetHoverTip(const std::string& word, const std::string& tip) { hoverTips_[word] = tip; }

    // Replaces the whole text; line ends typed later follow the text's first line end.
    void SetAllText(const char* ansiText);
    plx::CAStr GetAllText();
    // Replaces the whole text as one undoable edit, the caret at the start.
    void ReplaceAllText(const char* ansiText);
    // Replaces the selection; the caret ends after the inserted text.
    void ReplaceSelectionText(const char* ansiText);

    void ShowLineNumbers(bool show);
    void SetBraceStyle();

    // Greys every style's background while disabled.
    bool Enable(bool enable = true) override;

    const BraceMark& LastBraceHighlight() const { return braceHighlight_; }

protected:
    bool TryAfter(wxEvent& event) override;

private:
    void InitCallTipStyles();
    void SetBackgrounds(bool enabled);
    void FollowLineEnds(const std::string& utf8Text);
    // Lexes the text up to end when it has not been styled that far yet, so that styles of text
    // just typed can be read before the control repaints.
    void StyleUpTo(int end);

    void OnCharAdded(wxStyledTextEvent& event);
    void OnUpdateUI(wxStyledTextEvent& event);
    void OnDwellStart(wxStyledTextEvent& event);
    void OnDwellEnd(wxStyledTextEvent& event);

    void IndentNewLine();
    void DedentClosingBrace();
    void ShowAutoComplete();
    void HighlightBraces();
    void UpdateCallTip();
    void HighlightCallTipArgument(const std::string& signatures, const std::string& lineText,
                                  std::string::size_type openParenthesis);

    bool lineNumbersShown_ = false;
    CKeywordSet autoCompleteWords_;
    CKeywordSet callTipSignatures_;
    bool hoverTipShown_ = false;
    std::map<std::string, std::string> hoverTips_;
    BraceMark braceHighlight_;
};
