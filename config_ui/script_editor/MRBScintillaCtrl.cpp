/*
 * Extends the styled text control with editing aids driven by the Scintilla notifications bound in
 * the constructor: a typed character drives completion, indentation and call tips, a UI update
 * refreshes the brace highlight and call tip, and dwell events show hover tips. Text crosses the
 * public methods as ANSI and is converted to UTF-8 before reaching the control, and the line-end
 * mode follows the text last set. Aids that read a style first call StyleUpTo, because a character
 * just typed may not be lexed yet.
 */
#include "config_ui/script_editor/MRBScintillaCtrl.h"

#include "config_ui/script_editor/Tokenizer.h"
#include "platform/text/AnsiText.h"

#include <wx/settings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

namespace {

bool IsWordCharacter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsOneOf(int c, const char* characters) {
    // The c > 0 test keeps a zero character from matching the terminating byte strchr would find,
    // and keeps negative values out.
    return c > 0 && std::strchr(characters, c) != nullptr;
}

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

wxColour SystemColour(wxSystemColour index) {
    return wxSystemSettings::GetColour(index);
}

void AddTokens(CKeywordSet& words, const std::string& list, const std::string& delimiters) {
    CTokenizer tokenizer(list, delimiters);
    while (tokenizer.HasMoreTokens()) {
        words.Add(tokenizer.NextToken());
    }
}

// The UTF-8 bytes from start to end; an empty range gives no buffer at all.
std::string RangeText(wxStyledTextCtrl& editor, int start, int end) {
    // An empty or reversed range returns without asking the control for any text.
    if (end <= start) {
        return {};
    }
    const wxCharBuffer text = editor.GetTextRangeRaw(start, end);
    return text.data() != nullptr ? std::string(text.data(), text.length()) : std::string();
}

// Counts digits by repeated division: 250 gives 25, then 2, so 3 digits; 0 to 9 and any negative
// number give 1.
int DecimalDigits(int number) {
    int digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

// Handlers are bound before Create, so they are in place as soon as the control exists.
CMRBScintillaCtrl::CMRBScintillaCtrl() {
    Bind(wxEVT_STC_CHARADDED, &CMRBScintillaCtrl::OnCharAdded, this);
    Bind(wxEVT_STC_UPDATEUI, &CMRBScintillaCtrl::OnUpdateUI, this);
    Bind(wxEVT_STC_DWELLSTART, &CMRBScintillaCtrl::OnDwellStart, this);
    Bind(wxEVT_STC_DWELLEND, &CMRBScintillaCtrl::OnDwellEnd, this);
}

bool CMRBScintillaCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style) {
    if (!wxStyledTextCtrl::Create(parent, id, position, size, style)) {
        return false;
    }
    // Call tip colours are set only after the base Create succeeds, because they are set on the
    // underlying control.
    InitCallTipStyles();
    return true;
}

bool CMRBScintillaCtrl::TryAfter(wxEvent& event) {
    // Returning false for the control's own styled-text events ends their processing here instead
    // of passing them on to the parent.
    if (event.GetEventObject() == this && dynamic_cast<wxStyledTextEvent*>(&event) != nullptr) {
        return false;
    }
    return wxStyledTextCtrl::TryAfter(event);
}

void CMRBScintillaCtrl::InitCallTipStyles() {
    ClearDocumentStyle();
    CallTipSetBackground(SystemColour(wxSYS_COLOUR_INFOBK));
    // Call tip text is drawn grey, and the highlighted argument in the normal tooltip text colour.
    CallTipSetForeground(SystemColour(wxSYS_COLOUR_GRAYTEXT));
    CallTipSetForegroundHighlight(SystemColour(wxSYS_COLOUR_INFOTEXT));
}

void CMRBScintillaCtrl::SetEditorDefaults() {
    ClearDocumentStyle();
    ShowLineNumbers(true);
    // Margins 1 and 2 get no width, so only the line-number margin 0 shows.
    SetMarginWidth(1, 0);
    SetMarginWidth(2, 0);
    SetTabWidth(2);
    SetIndent(2);
    SetUseTabs(false);
    SetTabIndents(true);
    SetBackSpaceUnIndents(true);
    SetIndentationGuides(wxSTC_IV_NONE);
    SetCaretLineVisible(true);
    SetCaretLineBackground(wxColour(255, 248, 220));
    SetCaretLineBackAlpha(wxSTC_ALPHA_NOALPHA);
    SetSelForeground(true, *wxBLACK);
    SetSelBackground(true, wxColour(128, 128, 128));
    SetSelAlpha(64);
    AutoCompSetSeparator(' ');
    // Ignoring case must agree with the folded order in which CKeywordSet returns its list.
    AutoCompSetIgnoreCase(true);
    AutoCompSetAutoHide(true);
}

void CMRBScintillaCtrl::ApplyJavaScriptStyles() {
    SetLexer(wxSTC_LEX_CPP);
    StyleSetFont(wxSTC_STYLE_DEFAULT, wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    StyleSetBackground(wxSTC_STYLE_DEFAULT, SystemColour(wxSYS_COLOUR_WINDOW));
    // StyleClearAll copies the default font and background to every style, so it comes after the
    // default is set and before the per-style colours, which it would otherwise overwrite.
    StyleClearAll();

    const wxColour text = SystemColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour comment(0, 127, 0);
    const wxColour keyword(42, 50, 130);
    // WORD and WORD2 colour keyword sets 0 and 1, the two sets ApplyScriptKeywords fills.
    const std::array<std::tuple<int, wxColour, bool>, 11> styles{{
        {wxSTC_C_DEFAULT, text, false},
        {wxSTC_C_COMMENT, comment, false},
        {wxSTC_C_COMMENTLINE, comment, false},
        {wxSTC_C_COMMENTDOC, comment, false},
        {wxSTC_C_NUMBER, wxColour(0, 151, 196), false},
        {wxSTC_C_WORD, keyword, true},
        {wxSTC_C_STRING, wxColour(194, 20, 40), false},
        {wxSTC_C_PREPROCESSOR, text, false},
        {wxSTC_C_OPERATOR, text, false},
        {wxSTC_C_IDENTIFIER, text, false},
        {wxSTC_C_WORD2, keyword, true},
    }};
    for (const auto& [style, colour, bold] : styles) {
        StyleSetForeground(style, colour);
        StyleSetBold(style, bold);
    }
    SetBraceStyle();
}

void CMRBScintillaCtrl::SetBraceStyle() {
    StyleSetBold(wxSTC_STYLE_BRACELIGHT, true);
    StyleSetBackground(wxSTC_STYLE_BRACELIGHT, wxColour(220, 220, 220));
}

void CMRBScintillaCtrl::ShowLineNumbers(bool show) {
    // Repeating the same setting leaves the margin as it is.
    if (show == lineNumbersShown_) {
        return;
    }
    lineNumbersShown_ = show;
    // Room for the digits of the present line count and two more, computed once: the margin keeps
    // its width as the text grows.
    const int width =
        show ? (DecimalDigits(GetLineCount()) + 2) * TextWidth(wxSTC_STYLE_LINENUMBER, "9") + 4 : 0;
    SetMarginWidth(0, width);
}

void CMRBScintillaCtrl::AddAutoCompleteWords(const std::string& list, const std::string& delimiters) {
    AddTokens(autoCompleteWords_, list, delimiters);
}

void CMRBScintillaCtrl::AddCallTipSignatures(const std::string& list, const std::string& delimiters) {
    AddTokens(callTipSignatures_, list, delimiters);
}

void CMRBScintillaCtrl::SetAllText(const char* ansiText) {
    const std::string utf8 = platform::AnsiToUtf8(ansiText != nullptr ? ansiText : "");
    SetTextRaw(utf8.c_str());
    FollowLineEnds(utf8);
}

plx::CAStr CMRBScintillaCtrl::GetAllText() {
    const wxCharBuffer utf8 = GetTextRaw();
    const std::string ansi = platform::Utf8ToAnsi(std::string_view(utf8.data(), utf8.length()));
    // The length is passed explicitly, so the converted bytes are copied by count.
    return plx::CAStr(ansi.c_str(), static_cast<int>(ansi.size()));
}

void CMRBScintillaCtrl::ReplaceAllText(const char* ansiText) {
    const std::string utf8 = platform::AnsiToUtf8(ansiText != nullptr ? ansiText : "");
    // Selecting everything and replacing the selection keeps the change a single undo step;
    // GotoPos then puts the caret at the start.
    SelectAll();
    ReplaceSelectionRaw(utf8.c_str());
    GotoPos(0);
    FollowLineEnds(utf8);
}

void CMRBScintillaCtrl::ReplaceSelectionText(const char* ansiText) {
    ReplaceSelectionRaw(platform::AnsiToUtf8(ansiText != nullptr ? ansiText : "").c_str());
}

void CMRBScintillaCtrl::FollowLineEnds(const std::string& utf8Text) {
    // Scripts written elsewhere end their lines with CR LF; new lines keep to what the text uses,
    // so that no script gets mixed line ends.
    const auto lineFeed = utf8Text.find('\n');
    // Only the first line end decides: "a\r\nb" has its first LF at 2 with CR before it, so CRLF;
    // text without an LF, or starting with one, gets LF.
    const bool crlf = lineFeed != std::string::npos && lineFeed > 0 && utf8Text[lineFeed - 1] == '\r';
    SetEOLMode(crlf ? wxSTC_EOL_CRLF : wxSTC_EOL_LF);
}

bool CMRBScintillaCtrl::Enable(bool enable) {
    // When the base call reports no change, the backgrounds are left alone.
    if (!wxStyledTextCtrl::Enable(enable)) {
        return false;
    }
    SetBackgrounds(enable);
    return true;
}

void CMRBScintillaCtrl::SetBackgrounds(bool enabled) {
    const wxColour background = SystemColour(enabled ? wxSYS_COLOUR_WINDOW : wxSYS_COLOUR_BTNFACE);
    // Styles 0 to 127 include the default and line-number styles; Colourise(0, -1) then restyles
    // the whole text.
    for (int style = 0; style < 128; ++style) {
        StyleSetBackground(style, background);
    }
    Colourise(0, -1);
}

void CMRBScintillaCtrl::StyleUpTo(int end) {
    // Clamping to the text length keeps Colourise within the document.
    end = std::min(end, GetLength());
    if (GetEndStyled() < end) {
        Colourise(GetEndStyled(), end);
    }
}

void CMRBScintillaCtrl::OnCharAdded(wxStyledTextEvent& event) {
    const int added = event.GetKey();
    // Completion is handled only with an empty selection and the caret past the start of the text.
    if (GetSelectionStart() == GetSelectionEnd() && GetCurrentPos() > 0) {
        if (AutoCompActive()) {
            // While the list is open, '(' turns to the call tip, ')' and word characters keep the
            // list, and any other character closes it.
            if (added == '(') {
                UpdateCallTip();
            } else if (added != ')' && !IsWordCharacter(added)) {
                AutoCompCancel();
            }
        } else if (IsWordCharacter(added)) {
            ShowAutoComplete();
        }
    }
    // Indentation is handled whatever the selection.
    if (added == '\r' || added == '\n') {
        IndentNewLine();
    } else if (added == '}') {
        DedentClosingBrace();
    }
}

void CMRBScintillaCtrl::IndentNewLine() {
    // Only a new line with nothing on it takes the indentation of the line above: Enter in the
    // middle of a line leaves the code it moves down as it was.
    const int line = GetCurrentLine();
    if (line == 0 || GetLineEndPosition(line) != PositionFromLine(line)) {
        return;
    }
    const int previousStart = PositionFromLine(line - 1);
    // last starts at the previous line's final character, and the loop skips its trailing blanks.
    int last = GetLineEndPosition(line - 1) - 1;
    while (last >= previousStart && IsBlank(GetCharAt(last))) {
        --last;
    }
    int indentation = GetLineIndentation(line - 1);
    // For a previous line "  if (x) {  " with indentation 2, the last non-blank is '{', so the new
    // line gets 2 plus the indent of 2, giving 4.
    if (last >= previousStart && GetCharAt(last) == '{') {
        indentation += GetIndent();
    }
    SetLineIndentation(line, indentation);
    GotoPos(GetLineIndentPosition(line));
}

void CMRBScintillaCtrl::DedentClosingBrace() {
    // Only a brace that closes a block at the start of its line moves the line; one after code
    // or inside a string or comment leaves it alone.
    const int brace = GetCurrentPos() - 1;
    const int line = LineFromPosition(brace);
    // The brace must be the first non-blank character of its line.
    if (GetLineIndentPosition(line) != brace) {
        return;
    }
    // The brace was just typed, so it is lexed before its style is read.
    StyleUpTo(brace + 1);
    if (GetStyleAt(brace) != wxSTC_C_OPERATOR) {
        return;
    }
    const int above = line > 0 ? GetLineIndentation(line - 1) : 0;
    // The line above's indentation less one indent, floored at 0: 4 gives 2, and 0 stays 0.
    SetLineIndentation(line, std::max(0, above - GetIndent()));
}

void CMRBScintillaCtrl::ShowAutoComplete() {
    const int caret = GetCurrentPos();
    StyleUpTo(caret + 1);
    // A character typed in a line comment or string opens no list.
    const int style = GetStyleAt(caret);
    if (style == wxSTC_C_COMMENTLINE || style == wxSTC_C_STRING) {
        return;
    }
    const int lineStart = PositionFromLine(GetCurrentLine());
    if (GetLineEndPosition(GetCurrentLine()) == lineStart) {
        return;
    }
    int wordStart = caret;
    // The word is scanned back from the caret but never past the line start.
    while (wordStart > lineStart && IsWordCharacter(GetCharAt(wordStart - 1))) {
        --wordStart;
    }
    const std::string word = RangeText(*this, wordStart, caret);
    if (autoCompleteWords_.HasPrefix(word)) {
        // The first argument is the length already typed, so Scintilla selects the matching entry
        // in the full list.
        AutoCompShow(caret - wordStart, wxString::FromAscii(autoCompleteWords_.GetList().c_str()));
    }
}

void CMRBScintillaCtrl::OnUpdateUI(wxStyledTextEvent&) {
    HighlightBraces();
    // While the completion list is shown, UI updates leave the call tip alone.
    if (!AutoCompActive()) {
        UpdateCallTip();
    }
}

void CMRBScintillaCtrl::HighlightBraces() {
    const int caret = GetCurrentPos();
    int candidate = -1;
    // An opening brace before the caret wins over a closing one after it: with the caret between
    // "(" and ")", the "(" is chosen.
    if (caret > 0 && IsOneOf(GetCharAt(caret - 1), "([{")) {
        candidate = caret - 1;
    } else if (IsOneOf(GetCharAt(caret), ")]}")) {
        candidate = caret;
    }
    if (candidate >= 0) {
        StyleUpTo(candidate + 1);
        // Braces inside strings or comments are not operators and get no highlight.
        if (GetStyleAt(candidate) != wxSTC_C_OPERATOR) {
            candidate = -1;
        }
    }
    if (candidate < 0) {
        BraceHighlight(-1, -1);
        // The mark is reset so LastBraceHighlight reports that no brace is lit.
        braceHighlight_ = BraceMark{};
        return;
    }
    const int partner = BraceMatch(candidate);
    if (partner >= 0) {
        BraceHighlight(candidate, partner);
        braceHighlight_ = BraceMark{candidate, partner, false};
    } else {
        BraceBadLight(candidate);
        braceHighlight_ = BraceMark{candidate, -1, true};
    }
}

void CMRBScintillaCtrl::UpdateCallTip() {
    const int caret = GetCurrentPos();
    const int lineStart = PositionFromLine(GetCurrentLine());
    // Only the current line up to the caret is searched, so a call split over lines gets no tip.
    const std::string text = RangeText(*this, lineStart, caret);

    // The innermost parenthesis left of the caret that is still open and follows a word.
    std::string::size_type open = std::string::npos;
    std::string::size_type wordStart = 0;
    std::string::size_type wordEnd = 0;
    int depth = 0;
    // Scans right to left, so each ')' raises depth and skips a balanced inner call: in "Foo(a,
    // Bar(b), " the "(" after Bar is skipped and Foo's "(" is chosen.
    for (auto i = text.size(); i-- > 0;) {
        if (text[i] == ')') {
            ++depth;
        } else if (text[i] == '(') {
            if (depth > 0) {
                --depth;
                continue;
            }
            wordEnd = i;
            // Spaces between name and parenthesis are allowed, as in "MessageBox (".
            while (wordEnd > 0 && text[wordEnd - 1] == ' ') {
                --wordEnd;
            }
            wordStart = wordEnd;
            while (wordStart > 0 && IsWordCharacter(text[wordStart - 1])) {
                --wordStart;
            }
            // A '(' not preceded by a word, as in "(a + b", is passed over and the search
            // continues left.
            if (wordStart < wordEnd) {
                open = i;
                break;
            }
        }
    }
    if (open == std::string::npos) {
        if (CallTipActive()) {
            CallTipCancel();
        }
        return;
    }
    const std::string signatures =
        callTipSignatures_.GetMatches(text.substr(wordStart, wordEnd - wordStart), true);
    if (signatures.empty()) {
        return;
    }
    // The tip is anchored at the start of the function name.
    CallTipShow(lineStart + static_cast<int>(wordStart), wxString::FromAscii(signatures.c_str()));
    HighlightCallTipArgument(signatures, text, open);
}

void CMRBScintillaCtrl::HighlightCallTipArgument(const std::string& signatures, const std::string& lineText,
                                                 std::string::size_type openParenthesis) {
    int argument = 0;
    int depth = 0;
    // Counts commas at the outer depth after the open parenthesis: "Foo(a, Bar(b, c), " gives
    // argument 1.
    for (auto i = openParenthesis + 1; i < lineText.size(); ++i) {
        if (lineText[i] == '(') {
            ++depth;
        } else if (lineText[i] == ')') {
            --depth;
        } else if (lineText[i] == ',' && depth == 0) {
            ++argument;
        }
    }
    auto start = signatures.find('(');
    // Finds the argument-th comma after the first '(' of the joined signatures; for
    // "MessageBox(text, title, flags)" and argument 1 it stops at the comma before " title".
    for (int separator = 0; start != std::string::npos && separator < argument; ++separator) {
        start = signatures.find(',', start + 1);
    }
    // When there are more arguments than commas, the highlight is cleared.
    if (start == std::string::npos) {
        CallTipSetHighlight(0, 0);
        return;
    }
    ++start;
    // Taking the minimum with the size turns a missing ',' or ')' into the text end.
    const auto end = std::min(signatures.find_first_of(",)", start), signatures.size());
    CallTipSetHighlight(static_cast<int>(start), static_cast<int>(end));
}

void CMRBScintillaCtrl::OnDwellStart(wxStyledTextEvent& event) {
    const int position = event.GetPosition();
    // A negative position means the pointer is not over text; a tip also needs the control to have
    // focus.
    if (position < 0 || !GetSTCFocus()) {
        return;
    }
    const int start = WordStartPosition(position, true);
    const std::string word = RangeText(*this, start, WordEndPosition(position, true));
    const auto tip = hoverTips_.find(word);
    // An empty tip counts as none.
    if (tip == hoverTips_.end() || tip->second.empty()) {
        return;
    }
    if (CallTipActive()) {
        CallTipCancel();
    }
    CallTipShow(start, wxString::FromAscii(tip->second.c_str()));
    // The flag lets OnDwellEnd cancel only a tip this method showed.
    hoverTipShown_ = true;
}

void CMRBScintillaCtrl::OnDwellEnd(wxStyledTextEvent&) {
    if (!hoverTipShown_) {
        return;
    }
    CallTipCancel();
    hoverTipShown_ = false;
    // Once the hover tip closes, the call tip for the caret is shown again.
    UpdateCallTip();
}
