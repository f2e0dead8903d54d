/*
 * Tests the script editor dialog: its library tree and entry list, inserting snippets and samples,
 * checking scripts on OK, the save question on Cancel, enabling, switching sections and layout.
 * Most dialogs are built over the fixture's scripts and document, with a small library written to
 * a temporary folder. The tests drive them by sending events straight to control handlers, and use
 * real mouse and key input only where typing matters. The scoped modal answers list what was shown
 * through Shown(), and Answer queues the reply to the next question.
 */
#include "config_ui/script_editor/JavaScriptDlg.h"

#include "app/document/JavaScriptSettings.h"
#include "config_ui/script_editor/MRBScintillaCtrl.h"
#include "config_ui/script_editor/ScriptEditorEntry.h"
#include "config_ui/script_editor/ScriptLibrary.h"
#include "controls/ButtonST.h"
#include "platform/text/AnsiText.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <array>
#include <clocale>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Control ids of Insert, Enable, Clear All, the description box, the tree and the list. The six
// section radio buttons follow kFirstSectionButton in order.
constexpr int kInsert = 1046;
constexpr int kEnable = 1047;
constexpr int kClearAll = 1048;
constexpr int kDescription = 1049;
constexpr int kTree = 1066;
constexpr int kList = 1068;
constexpr int kFirstSectionButton = 1072;

// Two top-level nodes ("Samples", "Top"); "Top\One" comes twice in different case, "Top\Two" is an
// inner node of a three-level path, and the empty category is dropped.
constexpr const char* kFixtureLibrary = R"(<?xml version="1.0"?>
<Lib>
  <Category name="Samples">
    <Sample name="demo">
      <ShortDesc>all six</ShortDesc>
      <ScriptGlobal>var g = 1;</ScriptGlobal>
      <ScriptOnStart>start();</ScriptOnStart>
      <ScriptOnData><line>data();</line><line>more();</line></ScriptOnData>
      <ScriptOnStop>stop();</ScriptOnStop>
      <ScriptOnHotkey>hotkey();</ScriptOnHotkey>
      <ScriptOnTimer>timer();</ScriptOnTimer>
    </Sample>
  </Category>
  <Category name="Top\One"><Snippet name="early"/></Category>
  <Category name="Top\Two\Three">
    <Snippet name="tabbed"><ShortDesc>escapes</ShortDesc><Code>a\tb\nc</Code></Snippet>
  </Category>
  <Category name="top\one">
    <Snippet name="later"><LongDesc>first of the later ones</LongDesc></Snippet>
    <Snippet name="later2"/>
  </Category>
  <Category name="Empty"/>
</Lib>)";

// Copies by GetLength so high bytes pass unchanged into the std::string the tests compare.
std::string Ansi(const plx::CAStr& text) {
    return std::string(text.c_str(), text.GetLength());
}

// Converts through UTF-8 so ANSI code page text compares with what the description box shows.
wxString FromAnsi(const plx::CAStr& text) {
    return wxString::FromUTF8(platform::AnsiToUtf8(text.c_str()));
}

template <typename Control>
Control& Find(wxWindow& dialog, int id) {
    // dynamic_cast also rejects a control of the wrong type. Either miss throws, which fails the
    // test with the id in the message.
    auto* control = dynamic_cast<Control*>(dialog.FindWindow(id));
    if (control == nullptr) {
        throw std::runtime_error("no control " + std::to_string(id));
    }
    return *control;
}

// What a click on a button, check box or radio button sends.
void Send(wxWindow& control, wxEventType type, int value = 0) {
    // Sent to the control's own handler without real input. The dialog reacts as to a click, but
    // the control's value is left as it was.
    wxCommandEvent event(type, control.GetId());
    event.SetEventObject(&control);
    event.SetInt(value);
    control.GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow& dialog, int id) {
    Send(Find<wxWindow>(dialog, id), wxEVT_BUTTON);
}

// The value is set before the event, since a real click changes the box before the handler reads
// it.
void Tick(wxWindow& dialog, bool ticked) {
    auto& box = Find<wxCheckBox>(dialog, kEnable);
    box.SetValue(ticked);
    Send(box, wxEVT_CHECKBOX, ticked ? 1 : 0);
}

void ChooseSection(wxWindow& dialog, int section) {
    // Section n's radio button has id kFirstSectionButton + n; section 2, for example, is 1074.
    auto& button = Find<wxRadioButton>(dialog, kFirstSectionButton + section);
    button.SetValue(true);
    Send(button, wxEVT_RADIOBUTTON, 1);
}

void PressEscape(wxWindow& dialog) {
    // Escape as a char-hook event sent to the dialog itself, with no key going through a child
    // control.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

std::vector<std::string> Rows(wxListCtrl& list) {
    std::vector<std::string> rows;
    for (long row = 0; row < list.GetItemCount(); ++row) {
        // Only column 0, the entry names.
        rows.push_back(list.GetItemText(row, 0).utf8_string());
    }
    return rows;
}

void SelectRow(wxListCtrl& list, long row) {
    // The tests read the description box right after this, relying on the dialog having taken the
    // row as selected.
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// The node under parent with that text, or an invalid id.
wxTreeItemId Child(wxTreeCtrl& tree, const wxTreeItemId& parent, const wxString& text) {
    // Searches only the direct children of parent.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie)) {
        if (tree.GetItemText(child) == text) {
            return child;
        }
    }
    return {};
}

class ScriptEditorDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Each section gets its own text, such as "// section 2" and a newline, so text landing in
        // the wrong section shows in Stored().
        for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
            scripts_.Section(index) = ("// section " + std::to_string(index) + "\n").c_str();
        }
        // Starts unmodified so each test's modified check reflects only the dialog.
        document_.Modify(false);
    }

    std::string WriteLibrary(const std::string& xml) {
        // Rewrites the same file on every call, so tests that build several dialogs load the same
        // library each time.
        const std::string path = (folder_.Path() / "Library.xml").string();
        std::ofstream(path) << xml;
        return path;
    }

    // The sections as the document holds them.
    std::array<std::string, settings::kScriptSectionCount> Stored() const {
        std::array<std::string, settings::kScriptSectionCount> texts;
        for (std::size_t index = 0; index < texts.size(); ++index) {
            texts[index] = Ansi(scripts_.Section(index));
        }
        return texts;
    }

    // The temporary folder for library files, plus the scripts, document and answers that every
    // dialog here is built over.
    ScopedTempDir folder_;
    CJavaScriptSettings scripts_;
    wxDocument document_;
    ScopedModalAnswers answers_;
};

} // namespace

TEST_F(ScriptEditorDialogTest, ShippedLibraryOpensAtTheFirstCategoryOfTheSecondTopLevelNode) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_);
    auto& tree = Find<wxTreeCtrl>(dialog, kTree);
    // Built without a library path; its selection is compared with the shipped library loaded
    // below.
    const wxTreeItemId selected = tree.GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(tree.GetItemText(selected), "Keyboard");
    EXPECT_EQ(tree.GetItemText(tree.GetItemParent(selected)), "Functions");
    EXPECT_TRUE(tree.IsExpanded(tree.GetItemParent(selected)));

    CScriptLibrary shipped;
    // Load returns an empty text on success.
    ASSERT_EQ(Ansi(shipped.Load(settings::kSampleLibraryFile)), "");
    shipped.Parse();
    const CategoryItem* keyboard = nullptr;
    // Keeps the last category with that path, as the dialog does for repeated paths.
    for (std::size_t index = 0; index < shipped.Categories().size(); ++index) {
        if (shipped.Categories()[index]->path == "Functions\\Keyboard") {
            keyboard = shipped.Categories()[index];
        }
    }
    ASSERT_NE(keyboard, nullptr);
    std::vector<std::string> names;
    for (std::size_t index = 0; index < keyboard->entries.size(); ++index) {
        names.push_back(Ansi(keyboard->entries[index]->name));
    }
    auto& list = Find<wxListCtrl>(dialog, kList);
    EXPECT_EQ(Rows(list), names);

    ASSERT_GE(names.size(), 2u);
    // Row 1, not 0, so the description must follow the selection rather than show the first entry.
    SelectRow(list, 1);
    EXPECT_EQ(Find<wxTextCtrl>(dialog, kDescription).GetValue(), FromAnsi(keyboard->entries[1]->description));
}

TEST_F(ScriptEditorDialogTest, TreeMergesPathsAndKeepsTheLaterCategoryOfAPath) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    auto& tree = Find<wxTreeCtrl>(dialog, kTree);
    auto& list = Find<wxListCtrl>(dialog, kList);
    const wxTreeItemId root = tree.GetRootItem();
    // Samples and Top; Empty, which has no entries, adds no node.
    ASSERT_EQ(tree.GetChildrenCount(root, false), 2u);
    const wxTreeItemId top = Child(tree, root, "Top");
    ASSERT_TRUE(top.IsOk());
    // One and Two: top\one merges into Top\One regardless of case.
    EXPECT_EQ(tree.GetChildrenCount(top, false), 2u);
    EXPECT_EQ(tree.GetItemText(tree.GetSelection()), "One");
    // The later category of the path replaces the earlier one, so early is gone.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"later", "later2"}));

    // An inner node or a top-level node has no category of its own, so the list empties.
    tree.SelectItem(Child(tree, top, "Two"));
    EXPECT_TRUE(Rows(list).empty());
    tree.SelectItem(Child(tree, Child(tree, top, "Two"), "Three"));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"tabbed"}));
    tree.SelectItem(top);
    EXPECT_TRUE(Rows(list).empty());
}

TEST_F(ScriptEditorDialogTest, ASingleTopLevelNodeSelectsNothing) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_,
                          WriteLibrary("<Lib><Category name=\"Only\\A\"><Snippet name=\"x\"/></Category>"
                                       "<Category name=\"Only\\B\"><Snippet name=\"y\"/></Category></Lib>")
                              .c_str());
    auto& tree = Find<wxTreeCtrl>(dialog, kTree);
    // The tree's own root is hidden: standing on it is standing on nothing.
    const wxTreeItemId selection = tree.GetSelection();
    // Accepts either no selection or the hidden root.
    EXPECT_TRUE(!selection.IsOk() || selection == tree.GetRootItem());
    EXPECT_EQ(Find<wxListCtrl>(dialog, kList).GetItemCount(), 0);
}

TEST_F(ScriptEditorDialogTest, InsertPutsTheSnippetAtTheCaretEvenAfterTheCategoryChanged) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    auto& tree = Find<wxTreeCtrl>(dialog, kTree);
    const wxTreeItemId two = Child(tree, Child(tree, tree.GetRootItem(), "Top"), "Two");
    tree.SelectItem(Child(tree, two, "Three"));
    SelectRow(Find<wxListCtrl>(dialog, kList), 0);
    // The snippet has only a ShortDesc, and the box stays empty.
    EXPECT_EQ(Find<wxTextCtrl>(dialog, kDescription).GetValue(), "");

    answers_.RunModal(dialog, [&] {
        CMRBScintillaCtrl& editor = dialog.Editor(2);
        // Editor 2 gets the caret at 1, between x and y.
        editor.SetAllText("xy");
        editor.GotoPos(1);
        Click(dialog, kInsert);
        // The Code text's backslash escapes become a real tab and newline. Five characters go in
        // at position 1, so the caret ends at 6.
        EXPECT_EQ(Ansi(editor.GetAllText()), "xa\tb\ncy");
        EXPECT_EQ(editor.GetCurrentPos(), 6);
        // The list is empty now, and Insert still inserts the entry selected before.
        tree.SelectItem(two);
        // The second insert puts the same snippet at caret 6.
        Click(dialog, kInsert);
        EXPECT_EQ(Ansi(editor.GetAllText()), "xa\tb\nca\tb\ncy");
        // EndModal ends the run directly, without the handlers of the OK or Cancel buttons.
        dialog.EndModal(wxID_ABORT);
    });
}

TEST_F(ScriptEditorDialogTest, SampleReplacesAllSectionsUndoablyAfterAsking) {
    // No must leave every editor as stored, and Yes must load all six sample sections.
    for (const int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer);
        CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
        auto& tree = Find<wxTreeCtrl>(dialog, kTree);
        tree.SelectItem(Child(tree, tree.GetRootItem(), "Samples"));
        SelectRow(Find<wxListCtrl>(dialog, kList), 0);
        // Queues the reply to the load question that Insert asks for a sample.
        answers_.Answer(answer);
        answers_.RunModal(dialog, [&] {
            Click(dialog, kInsert);
            // Each sample part ends in a newline, and the two line elements of ScriptOnData are
            // joined by newlines.
            const std::array<const char*, 6> sample{"var g = 1;\n", "start();\n",  "data();\nmore();\n",
                                                    "stop();\n",    "hotkey();\n", "timer();\n"};
            for (std::size_t index = 0; index < sample.size(); ++index) {
                EXPECT_EQ(Ansi(dialog.Editor(static_cast<int>(index)).GetAllText()),
                          answer == wxID_YES ? sample[index] : Stored()[index]);
            }
            if (answer == wxID_YES) {
                // One undo in editor 3 brings back its old text, so the replacement is one
                // undoable step in that editor.
                dialog.Editor(3).Undo();
                EXPECT_EQ(Ansi(dialog.Editor(3).GetAllText()), Stored()[3]);
            }
            dialog.EndModal(wxID_ABORT);
        });
        ASSERT_EQ(answers_.Shown().size() % 2, 0u);
        // The last record is the load question, asked in both rounds.
        EXPECT_EQ(answers_.Shown().back().message,
                  "Load the selected sample application?\nPlease note: All scripts "
                  "(Global Definitions, OnStart, OnData,\nOnStop, OnHotkey, "
                  "OnTimer) will be overwritten.");
    }
}

TEST_F(ScriptEditorDialogTest, MissingLibraryIsReportedAndTheDialogStillWrites) {
    const std::string missing = (folder_.Path() / "Missing.xml").string();
    // Answers the missing-file message that the constructor shows.
    answers_.Answer(wxID_OK);
    CJavaScriptDlg dialog(nullptr, scripts_, document_, missing.c_str());
    ASSERT_EQ(answers_.Shown().size(), 1u);
    EXPECT_EQ(answers_.Shown()[0].message,
              "Configuration file " + missing +
                  " is missing.\nScript documentation and code samples are not available.");
    // Without a library the tree has no nodes.
    EXPECT_EQ(Find<wxTreeCtrl>(dialog, kTree).GetChildrenCount(Find<wxTreeCtrl>(dialog, kTree).GetRootItem()),
              0u);

    const int result = answers_.RunModal(dialog, [&] {
        dialog.Editor(2).SetAllText("var changed = 1;\n");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // OnData is section 2, the editor changed above.
    EXPECT_EQ(Ansi(scripts_.OnData), "var changed = 1;\n");
    EXPECT_TRUE(document_.IsModified());
}

TEST_F(ScriptEditorDialogTest, OkReportsTheFirstSyntaxErrorAndWritesNothing) {
    scripts_.OnStart = "var a = 1;\nvar b = (;\nvar c = 3;\n";
    scripts_.OnTimer = "x = ;\n";
    const auto before = Stored();
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    answers_.Answer(wxID_OK);
    answers_.RunModal(dialog, [&] {
        // An edit in another section, showing that a refused OK writes nothing at all.
        dialog.Editor(5).AppendText("// edited\n");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        // The dialog turns to the failing section: the current section, the shown editor and the
        // radio button all move to 1.
        EXPECT_EQ(dialog.GetCurrentSection(), 1);
        EXPECT_TRUE(dialog.Editor(1).IsShown());
        EXPECT_FALSE(dialog.Editor(2).IsShown());
        EXPECT_TRUE(Find<wxRadioButton>(dialog, kFirstSectionButton + 1).GetValue());
        EXPECT_EQ(dialog.Editor(1).GetCurrentPos(), dialog.Editor(1).GetLineEndPosition(1));
        dialog.EndModal(wxID_ABORT);
    });
    ASSERT_EQ(answers_.Shown().size(), 2u);
    EXPECT_EQ(answers_.Shown()[1].title, "JavaScript");
    // The message starts with the section and line, and goes on with parser text that is not fixed
    // here.
    const std::string message = answers_.Shown()[1].message.utf8_string();
    EXPECT_EQ(message.rfind("OnStart, Line 2: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("OnStart, Line 2: ").size());
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(document_.IsModified());
}

TEST_F(ScriptEditorDialogTest, OkWithScriptingDisabledStoresTheTextsUnchecked) {
    scripts_.Enabled = 0;
    // Broken text that OK must store unchecked while scripting is off.
    scripts_.OnStart = "var b = (;\n";
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    const int result = answers_.RunModal(dialog, [&] {
        EXPECT_FALSE(dialog.Editor(2).IsEnabled());
        EXPECT_FALSE(Find<CButtonST>(dialog, kInsert).IsEnabled());
        // Editor 3 is OnStop; a disabled editor still takes text set by code.
        dialog.Editor(3).SetAllText("also (broken\n");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Ansi(scripts_.OnStart), "var b = (;\n");
    EXPECT_EQ(Ansi(scripts_.OnStop), "also (broken\n");
    EXPECT_EQ(scripts_.Enabled, 0);
}

TEST_F(ScriptEditorDialogTest, OkMarksTheDocumentOnlyAfterAChangeAndWritesEverySection) {
    // OK with no edits must keep the flag as it was, neither setting nor clearing it, and write
    // every section back unchanged.
    for (const bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore);
        document_.Modify(modifiedBefore);
        const auto before = Stored();
        CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
        EXPECT_EQ(answers_.RunModal(dialog, [&] { Click(dialog, wxID_OK); }), wxID_OK);
        EXPECT_EQ(document_.IsModified(), modifiedBefore);
        EXPECT_EQ(Stored(), before);
    }

    // Bytes that only the ANSI code page knows survive the editor under the C locale.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // High bytes and a CR LF ending in OnStop must come back byte for byte after another section
    // is edited.
    scripts_.OnStop = "s = \"a\xE4\x80\x9D\";\r\n";
    document_.Modify(false);
    // Only section 0 is expected to differ.
    auto expected = Stored();
    expected[0] = "var edited;\n";
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    const int result = answers_.RunModal(dialog, [&] {
        dialog.Editor(0).SetAllText("var edited;\n");
        Click(dialog, wxID_OK);
    });
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(document_.IsModified());
    EXPECT_EQ(Stored(), expected);
}

TEST_F(ScriptEditorDialogTest, CancelAsksOnlyAfterAChange) {
    struct Way {
        const char* name;
        std::function<void(CJavaScriptDlg&)> cancel;
    };
    // Three ways to cancel. Each is tried once without a change, then after one with each answer.
    const std::vector<Way> ways{
        {"Cancel button", [](CJavaScriptDlg& dialog) { Click(dialog, wxID_CANCEL); }},
        {"Escape", [](CJavaScriptDlg& dialog) { PressEscape(dialog); }},
        {"close box", [](CJavaScriptDlg& dialog) { dialog.Close(); }},
    };
    const wxString question = "Your JavaScript changed.\nDo you want to save the changes?";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const auto before = Stored();
        {
            // Inside its own block, so this unchanged dialog is destroyed before the rounds below.
            CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
            const size_t shown = answers_.Shown().size();
            EXPECT_EQ(answers_.RunModal(dialog, [&] { way.cancel(dialog); }), wxID_CANCEL);
            // The count grows by one only, so no save question is added without a change.
            EXPECT_EQ(answers_.Shown().size(), shown + 1);
        }
        for (const int answer : {wxID_CANCEL, wxID_NO, wxID_YES}) {
            SCOPED_TRACE(answer);
            CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
            answers_.Answer(answer);
            const int result = answers_.RunModal(dialog, [&] {
                // Editor 4 is OnHotkey, compared with before[4] below.
                dialog.Editor(4).SetAllText("var changed;\n");
                way.cancel(dialog);
                // Cancel on the question keeps the dialog open, so the run is ended with
                // wxID_ABORT.
                if (answer == wxID_CANCEL) {
                    EXPECT_TRUE(dialog.IsModal());
                    dialog.EndModal(wxID_ABORT);
                }
            });
            EXPECT_EQ(answers_.Shown().back().message, question);
            // Yes saves and ends with OK, and No discards and ends with Cancel. Cancel gives the
            // ABORT used above.
            EXPECT_EQ(result, answer == wxID_YES ? wxID_OK : (answer == wxID_NO ? wxID_CANCEL : wxID_ABORT));
            EXPECT_EQ(Ansi(scripts_.OnHotkey), answer == wxID_YES ? "var changed;\n" : before[4]);
        }
        // Puts the saved OnHotkey back so the next way starts without a change.
        scripts_.OnHotkey = before[4].c_str();
    }
}

TEST_F(ScriptEditorDialogTest, TextTypedWithTheKeyboardIsIndentedAndStored) {
    scripts_.OnData = "";
    const std::string typed = "if (a) {\n  b();\n}";
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    const int result = answers_.RunModal(dialog, [&] {
        ASSERT_TRUE(WaitUntilShown(dialog));
        wxUIActionSimulator input;
        // A real click 60 by 10 pixels into the editor's client area gives it the keyboard focus.
        input.MouseMove(ScreenRectOfClient(dialog.Editor(2)).GetPosition() + wxPoint(60, 10));
        input.MouseClick();
        ASSERT_TRUE(YieldUntil([&] { return dialog.Editor(2).HasFocus(); }));
        input.Text("if (a) {");
        input.Char(WXK_RETURN);
        input.Text("b();");
        input.Char(WXK_RETURN);
        input.Text("}");
        // Only b(); is typed after the first Return. The two spaces before it and the unindented
        // closing brace come from the editor's indenting.
        ASSERT_TRUE(YieldUntil([&] { return Ansi(dialog.Editor(2).GetAllText()) == typed; }))
            << dialog.Editor(2).GetText();
        // Ending the dialog from a loop run inside its own would leave its loop running.
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Ansi(scripts_.OnData), typed);
}

TEST_F(ScriptEditorDialogTest, EscapeClosesTheCompletionListBeforeTheDialog) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    const int result = answers_.RunModal(dialog, [&] {
        CMRBScintillaCtrl& editor = dialog.Editor(2);
        // Shows a completion list of the two words at position 0.
        editor.AutoCompShow(0, "Seek Select");
        ASSERT_TRUE(editor.AutoCompActive());
        PressEscape(dialog);
        EXPECT_FALSE(editor.AutoCompActive());
        EXPECT_TRUE(dialog.IsModal());
        // With the list gone and nothing changed, the second Escape cancels without a question.
        PressEscape(dialog);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(ScriptEditorDialogTest, CancelAlwaysAsksAfterClearAll) {
    // Every section is empty and scripting is off, so Clear All changes no text, yet Cancel still
    // asks.
    scripts_.Enabled = 0;
    for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
        scripts_.Section(index) = "";
    }
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    // No discards, so Enabled stays 0 even though Clear All set the dialog's enabled value.
    answers_.Answer(wxID_NO);
    const int result = answers_.RunModal(dialog, [&] {
        Click(dialog, kClearAll);
        EXPECT_FALSE(Find<wxCheckBox>(dialog, kEnable).GetValue());
        Click(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(answers_.Shown().back().message, "Your JavaScript changed.\nDo you want to save the changes?");
    EXPECT_EQ(scripts_.Enabled, 0);
}

TEST_F(ScriptEditorDialogTest, EnableSwitchesTheEditorsAndIsWrittenOnOk) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    const int result = answers_.RunModal(dialog, [&] {
        EXPECT_TRUE(Find<wxCheckBox>(dialog, kEnable).GetValue());
        Tick(dialog, false);
        // The unticked box disables all six editors.
        for (int section = 0; section < 6; ++section) {
            EXPECT_FALSE(dialog.Editor(section).IsEnabled());
        }
        EXPECT_FALSE(Find<CButtonST>(dialog, kInsert).IsEnabled());
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(scripts_.Enabled, 0);
    // Enabled changed from the ticked start, so OK marks the document.
    EXPECT_TRUE(document_.IsModified());
}

TEST_F(ScriptEditorDialogTest, PresetSectionIsShownAndTheLastOneIsKept) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    // Section 2 is preselected; SetCurrentSection before the run decides which editor shows.
    EXPECT_EQ(dialog.GetCurrentSection(), 2);
    dialog.SetCurrentSection(4);
    const int result = answers_.RunModal(dialog, [&] {
        EXPECT_TRUE(dialog.Editor(4).IsShown());
        EXPECT_FALSE(dialog.Editor(2).IsShown());
        EXPECT_TRUE(Find<wxRadioButton>(dialog, kFirstSectionButton + 4).GetValue());
        ChooseSection(dialog, 5);
        EXPECT_TRUE(dialog.Editor(5).IsShown());
        EXPECT_FALSE(dialog.Editor(4).IsShown());
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // The section chosen last can still be read after OK.
    EXPECT_EQ(dialog.GetCurrentSection(), 5);
}

TEST_F(ScriptEditorDialogTest, ControlsFollowTheWindowEdgesAndTheImagesAreThere) {
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    EXPECT_TRUE(dialog.GetIcon().IsOk());
    EXPECT_TRUE(Find<CButtonST>(dialog, kInsert).HasIcon());
    const wxImageList* images = Find<wxTreeCtrl>(dialog, kTree).GetImageList();
    ASSERT_NE(images, nullptr);
    // Two tree images, each 17 pixels wide.
    EXPECT_EQ(images->GetImageCount(), 2);
    EXPECT_EQ(images->GetSize().x, 17);

    answers_.RunModal(dialog, [&] {
        ASSERT_TRUE(WaitUntilShown(dialog));
        const auto rectOf = [&](int id) { return dialog.FindWindow(id)->GetRect(); };
        const wxRect editor = dialog.Editor(2).GetRect();
        const wxRect list = rectOf(kList);
        const wxRect tree = rectOf(kTree);
        const wxRect insert = rectOf(kInsert);
        const wxRect ok = rectOf(wxID_OK);
        const wxRect clearAll = rectOf(kClearAll);
        // Grows the dialog by 100 in width and 80 in height; the wait allows up to 20 s for the
        // layout to follow.
        dialog.SetSize(dialog.GetSize() + wxSize(100, 80));
        EXPECT_TRUE(YieldUntil([&] { return dialog.Editor(2).GetRect().width == editor.width + 100; },
                               std::chrono::seconds(20)));
        EXPECT_EQ(dialog.Editor(2).GetRect(),
                  wxRect(editor.GetPosition(), editor.GetSize() + wxSize(100, 80)));
        // The editors share one place, so a hidden editor is resized along with the shown one.
        EXPECT_EQ(dialog.Editor(5).GetRect(), dialog.Editor(2).GetRect());
        // The list grows only in width and the tree keeps its rect. Insert moves right, OK moves
        // right and down, and Clear All moves down.
        EXPECT_EQ(rectOf(kList), wxRect(list.GetPosition(), list.GetSize() + wxSize(100, 0)));
        EXPECT_EQ(rectOf(kTree), tree);
        EXPECT_EQ(rectOf(kInsert), wxRect(insert.GetPosition() + wxPoint(100, 0), insert.GetSize()));
        EXPECT_EQ(rectOf(wxID_OK), wxRect(ok.GetPosition() + wxPoint(100, 80), ok.GetSize()));
        EXPECT_EQ(rectOf(kClearAll), wxRect(clearAll.GetPosition() + wxPoint(0, 80), clearAll.GetSize()));
        dialog.EndModal(wxID_ABORT);
    });
}

TEST_F(ScriptEditorDialogTest, DoubleClickInsertsOnlyWhileTheEnabledValueIsSet) {
    scripts_.Enabled = 0;
    CJavaScriptDlg dialog(nullptr, scripts_, document_, WriteLibrary(kFixtureLibrary).c_str());
    auto& tree = Find<wxTreeCtrl>(dialog, kTree);
    tree.SelectItem(Child(tree, Child(tree, Child(tree, tree.GetRootItem(), "Top"), "Two"), "Three"));
    auto& list = Find<wxListCtrl>(dialog, kList);
    // Selects row 0 and sends the activation that a double click would send.
    const auto doubleClick = [&] {
        SelectRow(list, 0);
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, kList);
        activated.m_itemIndex = 0;
        activated.SetEventObject(&list);
        list.GetEventHandler()->ProcessEvent(activated);
    };
    answers_.RunModal(dialog, [&] {
        doubleClick();
        // Enabled is 0, so nothing is inserted.
        EXPECT_EQ(Ansi(dialog.Editor(2).GetAllText()), Stored()[2]);
        // Clearing sets the enabled value, though the box stays unticked.
        Click(dialog, kClearAll);
        doubleClick();
        // Clear All emptied editor 2, so its text is exactly the snippet.
        EXPECT_EQ(Ansi(dialog.Editor(2).GetAllText()), "a\tb\nc");
        dialog.EndModal(wxID_ABORT);
    });
}

TEST_F(ScriptEditorDialogTest, TheProgramsCommandOpensAtTheKeptSectionAndKeepsTheLastOne) {
    // In and out: the editor opens at section 4, and the last section shown is written back into
    // this variable.
    int section = 4;
    answers_.ShowNext();
    // Runs once the modal dialog's loop is running, and keeps the first CJavaScriptDlg found among
    // the top-level windows.
    wxTheApp->CallAfter([&] {
        CJavaScriptDlg* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows) {
            dialog = dialog != nullptr ? dialog : dynamic_cast<CJavaScriptDlg*>(window);
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->Editor(4).IsShown());
        ChooseSection(*dialog, 0);
        Click(*dialog, wxID_CANCEL);
    });
    // The section chosen before Cancel, 0, is still written back.
    EXPECT_EQ(RunScriptEditor(nullptr, document_, scripts_, section), wxID_CANCEL);
    EXPECT_EQ(section, 0);
    // The first record in Shown() carries the dialog's title.
    EXPECT_EQ(answers_.Shown().at(0).title, "Script Editor");
}
