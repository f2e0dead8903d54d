/*
 * Checks how a new document's scripts are filled from a sample library.
 * CJavaScriptSettings::SetDefaults reads Dravik.xml from the current directory, or the shipped
 * library next to the program when that file is absent. It copies each script section of the
 * sample "Dravik Default Behavior" in the category "Sample Applications". Each test writes its
 * library into a temporary folder and makes that folder current. The last test also saves a new
 * document and reads it back.
 */
#include "app/document/ConfigurationFile.h"
#include "app/document/JavaScriptSettings.h"

#include "tests/app/DocumentTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app_test::Text;

class DefaultSampleTest : public testing::Test {
protected:
    // Overwrites the same file on each call, so a loop can try one library after another in one
    // folder.
    void WriteLibrary(const std::string& text) {
        app_test::WriteFileText(folder_.Path() / "Dravik.xml", text);
    }

    // The scripts of a new document created with the folder as the current directory.
    CJavaScriptSettings NewDocumentScripts() {
        // Held until SetDefaults has run, because the library is found through the current
        // directory.
        app_test::ScopedCurrentDir current(folder_.Path());
        CJavaScriptSettings scripts;
        // These differ from the defaults, so the tests show that SetDefaults overwrites each of
        // them. This includes OnStop, which the library below leaves out.
        scripts.Enabled = 0;
        scripts.TraceLevel = 1;
        scripts.OnStop = "left over";
        scripts.SetDefaults();
        return scripts;
    }

    testing_support::ScopedTempDir folder_;
};

TEST_F(DefaultSampleTest, TakesTheDefaultSampleOfTheSampleCategory) {
    // Only the last Sample matches. Names and categories are compared with exact case, and a
    // Snippet with the right name does not count. Element names such as SCRIPTONDATA match without
    // regard to case.
    WriteLibrary(R"(<?xml version="1.0" encoding="UTF-8"?>
<Library>
  <Category name="Functions">
    <Sample name="Dravik Default Behavior"><ScriptOnData><line>wrong category</line></ScriptOnData></Sample>
  </Category>
  <Category name="sample applications">
    <Sample name="Dravik Default Behavior"><ScriptOnData><line>category in other case</line></ScriptOnData></Sample>
  </Category>
  <Category name="Sample Applications">
    <Snippet name="Dravik Default Behavior"><ScriptOnData><line>before the first sample</line></ScriptOnData></Snippet>
    <Sample name="dravik default behavior"><ScriptOnData><line>sample in other case</line></ScriptOnData></Sample>
    <Sample name="Dravik Default Behavior">
      <ScriptGlobal>
        <line>var a = 1;</line>
        <line>    var b = "\n";</line>
      </ScriptGlobal>
      <ScriptOnStart>plain content</ScriptOnStart>
      <SCRIPTONDATA><line>SendKeyStrokes(DATA + "{ENTER}");</line></SCRIPTONDATA>
      <ScriptOnHotkey><line/></ScriptOnHotkey>
      <ScriptOnTimer><line>a</line><line/><line>b</line></ScriptOnTimer>
    </Sample>
  </Category>
</Library>
)");
    const CJavaScriptSettings scripts = NewDocumentScripts();
    EXPECT_EQ(1, scripts.Enabled);
    EXPECT_EQ(0, scripts.TraceLevel);
    // Each line element becomes its text plus "\n". Leading spaces are kept, and the backslash-n
    // in the XML text stays as two characters.
    EXPECT_EQ("var a = 1;\n    var b = \"\\n\";\n", Text(scripts.Global));
    EXPECT_EQ("plain content\n", Text(scripts.OnStart));
    EXPECT_EQ("SendKeyStrokes(DATA + \"{ENTER}\");\n", Text(scripts.OnData));
    // The sample has no OnStop, so "left over" is cleared.
    EXPECT_EQ("", Text(scripts.OnStop));
    // An empty line element still adds its "\n". A section without line elements, like
    // ScriptOnStart, gets one "\n" after its text.
    EXPECT_EQ("\n", Text(scripts.OnHotkey));
    EXPECT_EQ("a\n\nb\n", Text(scripts.OnTimer));
}

TEST_F(DefaultSampleTest, WithoutTheDefaultSampleTheSectionsStayEmpty) {
    // Each library fails to match in one way: it is empty, lacks the category, has another sample
    // name, has a Snippet or a Group in place of the expected element, or is XML that is never
    // closed.
    const std::string libraries[] = {
        "<Library/>",
        "<Library><Category name=\"Functions\"><Snippet name=\"Beep\"/></Category></Library>",
        "<Library><Category name=\"Sample Applications\"><Sample name=\"Other\">"
        "<ScriptOnData><line>x</line></ScriptOnData></Sample></Category></Library>",
        "<Library><Category name=\"Sample Applications\"><Snippet name=\"Dravik Default Behavior\">"
        "<ScriptOnData><line>x</line></ScriptOnData></Snippet></Category></Library>",
        "<Library><Group name=\"Sample Applications\"><Sample name=\"Dravik Default Behavior\">"
        "<ScriptOnData><line>x</line></ScriptOnData></Sample></Group></Library>",
        "<Library><Category name=\"Sample Applications\">",
    };
    for (const std::string& library : libraries) {
        WriteLibrary(library);
        const CJavaScriptSettings scripts = NewDocumentScripts();
        // Enabled and TraceLevel are reset even when no sample is found.
        EXPECT_EQ(1, scripts.Enabled) << library;
        EXPECT_EQ(0, scripts.TraceLevel) << library;
        for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
            EXPECT_EQ("", Text(scripts.Section(index)))
                << library << " " << settings::kScriptSections[index].name;
        }
    }
}

// Without a library in the current directory, the shipped one next to the program is taken.
TEST_F(DefaultSampleTest, TheShippedLibraryGivesANewDocumentItsScripts) {
    // No Dravik.xml is written here, so the program's own library is used.
    const CJavaScriptSettings scripts = NewDocumentScripts();
    EXPECT_EQ("// OnData runs for every packet; DATA holds the packet's text.\n"
              "SendKeyStrokes(DATA + \"{ENTER}\");\n",
              Text(scripts.OnData));
    for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
        const std::string section = Text(scripts.Section(index));
        // Each shipped section is text ending in exactly one line feed.
        ASSERT_GE(section.size(), 2u);
        EXPECT_EQ('\n', section.back());
        EXPECT_NE('\n', section[section.size() - 2]);
    }
}

TEST_F(DefaultSampleTest, ANewDocumentKeepsItsLineFeedsThroughSaveAndReopen) {
    CDocumentSettings document;
    {
        app_test::ScopedCurrentDir current(folder_.Path());
        document.SetDefaults();
    }
    const std::string path = (folder_.Path() / "new.DKI").string();
    plx::CErrorInfo error;
    ASSERT_EQ(0, configuration_file::Write(path.c_str(), document, error));
    CDocumentSettings reopened;
    ASSERT_EQ(configuration_file::ReadResult::Loaded,
              configuration_file::Read(path.c_str(), reopened, error));
    app_test::ExpectSameSettings(document, reopened);
    // The shipped OnData ends in a line feed, and the reopened copy must keep it.
    EXPECT_EQ('\n', Text(reopened.JavaScript.OnData).back());
}

} // namespace
