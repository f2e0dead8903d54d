/*
 * Exercises CMRBScintillaCtrl as SetEditorDefaults, ApplyJavaScriptStyles and ApplyScriptKeywords
 * leave it, inside a shown frame so that paint-driven state can appear. Tests drive it in three
 * ways. Type sends each character as a wxEVT_CHAR, Enter runs the newline command, and Load sets
 * the text, empties undo and places the caret. Checks cover margins and indentation, lexer
 * colouring, disabled colours, completion, auto-indent, line ends, brace highlight, call and hover
 * tips, event containment and byte round-trips under the C locale.
 */
#include "config_ui/script_editor/MRBScintillaCtrl.h"

#include "config_ui/script_editor/ScriptKeywords.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <clocale>
#include <string>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Bound handed to YieldUntil for conditions that only become true after the editor paints.
constexpr auto kPaintBound = 20s;

// One editor configured as the script editor dialog configures its six, in a shown frame so that
// it paints and reports its UI updates.
class EditorTest : public testing::Test {
protected:
    // A fatal failure in Create ends SetUp, and then the test body does not run, so no test ever
    // sees an editor that was not created.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(20, 20), wxSize(500, 300));
        editor_ = new CMRBScintillaCtrl;
        ASSERT_TRUE(editor_->Create(frame_, 1050, wxDefaultPosition, wxDefaultSize));
        editor_->SetEditorDefaults();
        editor_->ApplyJavaScriptStyles();
        script_editor::ApplyScriptKeywords(*editor_);
        frame_->Show();
        // Only the painting tests need it on screen, and they wait for what painting brings.
        WaitUntilShown(*frame_);
    }
    // The editor is a child of the frame, so destroying the frame disposes of it too; editor_ is
    // never deleted directly.
    void TearDown() override { frame_->Destroy(); }

    CMRBScintillaCtrl& Editor() { return *editor_; }

    // Types as the keyboard does: each character as a wxEVT_CHAR to the control.
    void Type(const std::string& text) {
        for (const char c : text) {
            wxKeyEvent key(wxEVT_CHAR);
            // Both the key code and the Unicode character are set. Casting through unsigned char
            // keeps bytes above 0x7F from becoming negative codes.
            key.m_keyCode = static_cast<unsigned char>(c);
            key.m_uniChar = static_cast<unsigned char>(c);
            key.SetEventObject(editor_);
            editor_->ProcessWindowEvent(key);
        }
    }
    // Enter runs the newline command directly instead of sending a key, and the auto-indent cases
    // act on that command.
    void Enter() { editor_->CmdKeyExecute(wxSTC_CMD_NEWLINE); }

    // Emptying undo after setting the text leaves the document unmodified, as the last test
    // confirms.
    void Load(const char* text, int caret) {
        editor_->SetAllText(text);
        editor_->EmptyUndoBuffer();
        editor_->GotoPos(caret);
    }
    // The text is copied through c_str, so the string ends at the first zero byte.
    std::string Text() { return editor_->GetAllText().c_str(); }

    // Brace highlighting follows the caret when the editor paints, which a busy machine may delay.
    bool WaitForBraces(int position, int partner, bool unmatched) {
        // Refresh asks for the paint that recomputes the highlight. The condition then needs
        // position, partner and unmatched to all agree.
        editor_->Refresh();
        return YieldUntil(
            [&] {
                const auto& mark = editor_->LastBraceHighlight();
                return mark.position == position && mark.partner == partner && mark.unmatched == unmatched;
            },
            kPaintBound);
    }

    wxFrame* frame_ = nullptr;
    CMRBScintillaCtrl* editor_ = nullptr;
};

} // namespace

TEST_F(EditorTest, EditorDefaults) {
    // The line-number margin is three widths of "9" in the line-number style plus 4 pixels;
    // margins 1 and 2 are hidden.
    EXPECT_EQ(Editor().GetMarginWidth(0), 3 * Editor().TextWidth(wxSTC_STYLE_LINENUMBER, "9") + 4);
    EXPECT_EQ(Editor().GetMarginWidth(1), 0);
    EXPECT_EQ(Editor().GetMarginWidth(2), 0);
    EXPECT_EQ(Editor().GetIndent(), 2);
    EXPECT_EQ(Editor().GetTabWidth(), 2);
    EXPECT_FALSE(Editor().GetUseTabs());
    EXPECT_EQ(Editor().GetLexer(), 3);
    EXPECT_TRUE(Editor().GetCaretLineVisible());
    EXPECT_EQ(Editor().GetCaretLineBackground(), wxColour(255, 248, 220));
}

TEST_F(EditorTest, ColoursScriptsByTheJavaScriptStyles) {
    const std::string script = "var x = Seek(MB_OK); // c\n/* b */ \"s\" 12 + y";
    Editor().SetAllText(script.c_str());
    Editor().Colourise(0, -1);
    struct Case {
        const char* at;
        int style;
    };
    const Case cases[] = {
        {"var", wxSTC_C_WORD},         {"Seek", wxSTC_C_WORD},    {"MB_OK", wxSTC_C_WORD2},
        {"// c", wxSTC_C_COMMENTLINE}, {"/* b", wxSTC_C_COMMENT}, {"\"s\"", wxSTC_C_STRING},
        {"12", wxSTC_C_NUMBER},        {"+", wxSTC_C_OPERATOR},   {"y", wxSTC_C_IDENTIFIER},
        {" x", wxSTC_C_DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // find takes the first occurrence. So " x" lands on the space after "var", and "+" and "y"
        // land on the only place each occurs.
        const int position = static_cast<int>(script.find(c.at));
        EXPECT_EQ(Editor().GetStyleAt(position), c.style);
    }
    // Both keyword styles share one colour and boldness, so "Seek" and "MB_OK" look alike though
    // they are in different sets.
    for (const int keywordStyle : {wxSTC_C_WORD, wxSTC_C_WORD2}) {
        EXPECT_EQ(Editor().StyleGetForeground(keywordStyle), wxColour(42, 50, 130));
        EXPECT_TRUE(Editor().StyleGetBold(keywordStyle));
    }
    EXPECT_EQ(Editor().StyleGetForeground(wxSTC_C_COMMENTLINE), wxColour(0, 127, 0));
    EXPECT_FALSE(Editor().StyleGetBold(wxSTC_C_IDENTIFIER));
    EXPECT_TRUE(Editor().StyleGetBold(wxSTC_STYLE_BRACELIGHT));
    EXPECT_EQ(Editor().StyleGetBackground(wxSTC_STYLE_BRACELIGHT), wxColour(220, 220, 220));
}

TEST_F(EditorTest, DisablingGreysEveryStyleAndEnablingGivesTheWindowBackgroundBack) {
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // The check needs the two system colours to differ, or the enabled and disabled states could
    // not be told apart.
    ASSERT_NE(window, face);
    Editor().Enable(false);
    // All 128 styles are checked, not only those the lexer uses.
    for (int style = 0; style < 128; ++style) {
        ASSERT_EQ(Editor().StyleGetBackground(style), face) << style;
    }
    Editor().Enable(true);
    for (int style = 0; style < 128; ++style) {
        ASSERT_EQ(Editor().StyleGetBackground(style), window) << style;
    }
}

// The typed prefix is matched ignoring case, as "Dele" selecting "delete" shows, and the first
// word in list order is selected.
TEST_F(EditorTest, CompletionSelectsTheFirstMatchingWord) {
    struct Case {
        const char* typed;
        const char* selected; // nullptr: no list
    };
    const Case cases[] = {
        {"S", "Seek"},
        {"MB_RETR", "MB_RETRYCANCEL"},
        {"MB_RETRYCANC", "MB_RETRYCANCEL"},
        {"Q", nullptr},
        // Case-equal words are offered once, in the spelling added first.
        {"Dele", "delete"},
        {"DOUB", "double"},
        {"LON", "long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty document, so text typed earlier cannot feed the next
        // completion.
        Load("", 0);
        Type(c.typed);
        ASSERT_EQ(Editor().AutoCompActive(), c.selected != nullptr);
        if (c.selected != nullptr) {
            EXPECT_EQ(Editor().AutoCompGetCurrentText(), c.selected);
            Editor().AutoCompCancel();
        }
    }
}

TEST_F(EditorTest, CompletionStaysOutOfLineCommentsAndDoubleQuotedStrings) {
    struct Case {
        const char* text;
        int caret;
        bool opens;
    };
    // Each caret sits inside the comment or quotes. Completion stays off in line comments and
    // double-quoted strings but still opens in block comments and single-quoted strings.
    const Case cases[] = {
        {"// x", 3, false},
        {"\"x\"", 1, false},
        {"/* x */", 3, true},
        {"'x'", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text, c.caret);
        Type("S");
        EXPECT_EQ(Editor().AutoCompActive(), c.opens);
        Editor().AutoCompCancel();
    }
}

TEST_F(EditorTest, IndentsNewLinesAndDedentsClosingBraces) {
    struct Case {
        const char* text;
        int caret;
        const char* typed; // "\n" presses Enter
        const char* expected;
    };
    // Enter after "{" indents the new line two past the current one, even with trailing spaces
    // after the brace ("  if (a) {" gives four). Typing "}" on a line holding only spaces removes
    // two of them, but not when other text, a string or a block comment precedes it. Caret 11 in "
    // a;\n    " is the end of the text.
    const Case cases[] = {
        {"  if (a) {", 10, "\n", "  if (a) {\n    "},
        {"  if (a) {  ", 12, "\n", "  if (a) {  \n    "},
        {"  x;", 4, "\n", "  x;\n  "},
        {"  ab", 3, "\n", "  a\nb"},
        // The line moved down keeps its indentation, even when it is short.
        {"{}", 1, "\n", "{\n}"},
        {"{x", 1, "\n", "{\nx"},
        {"    a;\n    ", 11, "}", "    a;\n  }"},
        {"  a;\n", 5, "}", "  a;\n}"},
        {"    a;\n    b ", 13, "}", "    a;\n    b }"},
        {"    a;\n    s = \"", 16, "}", "    a;\n    s = \"}"},
        {"    /* a\n    ", 13, "}", "    /* a\n    }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text, c.caret);
        if (std::string(c.typed) == "\n") {
            Enter();
        } else {
            Type(c.typed);
        }
        EXPECT_EQ(Text(), c.expected);
    }
}

TEST_F(EditorTest, NewLinesFollowTheTextsFirstLineEnd) {
    // The inserted line end copies the first line's: "\r\n" for the first text, but "\n" for the
    // second, even though a later line there uses "\r\n".
    Load("a\r\nb", 1);
    Enter();
    EXPECT_EQ(Text(), "a\r\n\r\nb");
    Load("a\nb\r\n", 1);
    Enter();
    EXPECT_EQ(Text(), "a\n\nb\r\n");
}

TEST_F(EditorTest, HighlightsTheBracePairAtTheCaret) {
    // Caret 1 pairs the "(" at 0 with the ")" at 2, and caret 2 pairs them the other way. Caret 8
    // sits after a "(" inside the comment and marks nothing. Caret 5 in "x = (a" marks position 4
    // as unmatched.
    Load("(a) // (b", 1);
    EXPECT_TRUE(WaitForBraces(0, 2, false));
    Editor().GotoPos(2);
    EXPECT_TRUE(WaitForBraces(2, 0, false));
    Editor().GotoPos(8);
    EXPECT_TRUE(WaitForBraces(-1, -1, false));
    Load("x = (a", 5);
    EXPECT_TRUE(WaitForBraces(4, -1, true));
}

TEST_F(EditorTest, CallTipsFollowTheOpenParenthesisAndHoverTipsTheWord) {
    // Typing "Seek(" opens the registered signature's tip, and the closing ")" ends it once the
    // editor has painted.
    Editor().AddCallTipSignatures("Seek(position,origin)", " ");
    Load("", 0);
    Type("f.Seek(");
    EXPECT_TRUE(Editor().CallTipActive());
    Type("1, 2)");
    Editor().Refresh();
    EXPECT_TRUE(YieldUntil([&] { return !Editor().CallTipActive(); }, kPaintBound));

    Editor().SetHoverTip("Seek", "Moves the read position.");
    Editor().SetSTCFocus(true);
    // Focus is set first. Position 3 falls on the "e" of "Seek" in "f.Seek(1, 2)", so the dwell
    // shows the hover text and DWELLEND removes it.
    wxStyledTextEvent dwell(wxEVT_STC_DWELLSTART, Editor().GetId());
    dwell.SetEventObject(&Editor());
    dwell.SetPosition(3);
    Editor().ProcessWindowEvent(dwell);
    EXPECT_TRUE(Editor().CallTipActive());
    wxStyledTextEvent dwellEnd(wxEVT_STC_DWELLEND, Editor().GetId());
    dwellEnd.SetEventObject(&Editor());
    Editor().ProcessWindowEvent(dwellEnd);
    EXPECT_FALSE(Editor().CallTipActive());
}

TEST_F(EditorTest, NotificationsDoNotReachTheParent) {
    int seen = 0;
    // The frame counts any modified or char-added notification that propagates; zero after typing
    // shows the control keeps them.
    frame_->Bind(wxEVT_STC_MODIFIED, [&](wxStyledTextEvent&) { ++seen; });
    frame_->Bind(wxEVT_STC_CHARADDED, [&](wxStyledTextEvent&) { ++seen; });
    Load("", 0);
    Type("x");
    // Queued events get 50 ms to arrive before the counter is read.
    YieldFor(50ms);
    EXPECT_EQ(Text(), "x");
    EXPECT_EQ(seen, 0);
}

TEST_F(EditorTest, AnsiTextRoundTripsUnderTheCLocale) {
    // The previous locale name is copied into a string before switching, because setlocale's
    // returned text may be overwritten by the next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const std::string script = "s = \"a\xE4\x80\x9D\";\r\n";
    Editor().SetAllText(script.c_str());
    const plx::CAStr back = Editor().GetAllText();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(std::string(back.c_str(), back.GetLength()), script);
    // SetAllText leaves the document modified, and emptying the undo buffer resets that.
    EXPECT_TRUE(Editor().GetModify());
    Editor().EmptyUndoBuffer();
    EXPECT_FALSE(Editor().GetModify());
}
