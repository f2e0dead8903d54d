/*
 * Tests CScriptLibrary, whose Load reads an XML file and returns an error text (empty on success),
 * and whose Parse then builds categories of list items. The cases cover which elements become
 * snippets or samples, how fields end up in Code, Global, OnStart, OnData and description, how
 * FormatDescriptionField lays out a block, and the messages for missing or invalid files.
 */
#include "config_ui/script_editor/ScriptLibrary.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using testing_support::ScopedTempDir;

namespace {

// The temporary ofstream is closed at the end of the statement, so the file is complete before
// Load reads it.
std::string WriteLibrary(const ScopedTempDir& folder, const std::string& xml) {
    const std::string path = (folder.Path() / "Library.xml").string();
    std::ofstream(path) << xml;
    return path;
}

// The length is taken from GetLength, not from a terminating zero.
std::string Text(const plx::CAStr& text) {
    return std::string(text.c_str(), text.GetLength());
}

} // namespace

TEST(ScriptLibrary, ReadsSnippetsAndSamplesByElementName) {
    ScopedTempDir folder;
    CScriptLibrary library;
    const std::string path = WriteLibrary(folder, R"(<?xml version="1.0"?>
<Lib>
  <Category name="Nothing here"/>
  <Category name="A\B">
    <SNIPPET name="first">
      <ShortDesc>kept \t as stored</ShortDesc>
      <Code>a\tb\nc</Code>
      <LongDesc><line>one</line><line>two\nthree</line></LongDesc>
      <Params>p</Params>
      <Returns></Returns>
      <Example>e</Example>
      <SeeAlso>s</SeeAlso>
      <remarks>r</remarks>
    </SNIPPET>
    <Sample name="second">
      <LongDesc>sample</LongDesc>
      <Code>ignored</Code>
      <ScriptGlobal><line>g1</line><line>g\n2</line></ScriptGlobal>
      <scriptondata>d</scriptondata>
    </Sample>
    <Other/>
  </Category>
</Lib>)");
    ASSERT_EQ(Text(library.Load(path.c_str())), "");
    library.Parse();

    // "Nothing here" has no entries and is not listed, so only "A\B" remains.
    ASSERT_EQ(library.Categories().size(), 1u);
    const CategoryItem& category = *library.Categories()[0];
    EXPECT_EQ(Text(category.path), "A\\B");
    ASSERT_EQ(category.entries.size(), 3u);

    // Entries keep document order in order (0, 1, 2). Element names match regardless of case, as
    // "SNIPPET", "remarks" and "scriptondata" show.
    const ListItem& snippet = *category.entries[0];
    EXPECT_TRUE(snippet.isSnippet);
    EXPECT_EQ(snippet.order, 0);
    EXPECT_EQ(Text(snippet.name), "first");
    // ShortDesc keeps the backslash-t as written, while Code turns its backslash escapes into a
    // real tab and newline.
    EXPECT_EQ(Text(snippet.shortDescription), "kept \\t as stored");
    EXPECT_EQ(Text(snippet.Code), "a\tb\nc");
    // Blocks come in the fixed order Desc, Params, Remarks, Example, SeeAlso, not the XML order.
    // The empty Returns adds no block, and each line and each escaped newline becomes a
    // tab-indented line.
    EXPECT_EQ(Text(snippet.description), "Desc:\tone\r\n\ttwo\r\n\tthree\r\n\r\n"
                                         "Params:\tp\r\n\r\n"
                                         "Remarks:\tr\r\n\r\n"
                                         "Example:\te\r\n\r\n"
                                         "SeeAlso:\ts\r\n\r\n");

    const ListItem& sample = *category.entries[1];
    EXPECT_FALSE(sample.isSnippet);
    EXPECT_EQ(sample.order, 1);
    // A sample drops its Code. Each script line gets a "\n" with escapes left as stored, and an
    // absent OnStart still yields "\n".
    EXPECT_EQ(Text(sample.Code), "");
    EXPECT_EQ(Text(sample.Global), "g1\ng\\n2\n");
    EXPECT_EQ(Text(sample.OnStart), "\n");
    EXPECT_EQ(Text(sample.OnData), "d\n");
    EXPECT_EQ(Text(sample.description), "Desc:\tsample\r\n\r\n");

    // An unknown element still becomes an entry, with empty name and description.
    const ListItem& other = *category.entries[2];
    EXPECT_FALSE(other.isSnippet);
    EXPECT_EQ(other.order, 2);
    EXPECT_EQ(Text(other.name), "");
    EXPECT_EQ(Text(other.description), "");
}

TEST(ScriptLibrary, DescriptionBlocks) {
    struct Case {
        const char* text;
        const char* block;
    };
    const Case cases[] = {
        {"", ""},
        {"one line", "Label:\tone line\r\n\r\n"},
        {"a\\nb", "Label:\ta\r\n\tb\r\n\r\n"},
        {"a\nb", "Label:\ta\r\n\tb\r\n\r\n"},
        {"\\x41\\\\", "Label:\tA\\\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Empty text yields no block. Both an escaped and a real newline split lines. "\x41" gives
        // "A", and a doubled backslash gives one backslash.
        EXPECT_EQ(Text(CScriptLibrary::FormatDescriptionField("Label", c.text)), c.block);
    }
}

TEST(ScriptLibrary, MissingAndInvalidFilesAreReportedAndLeaveNoCategories) {
    ScopedTempDir folder;
    CScriptLibrary library;
    const std::string missing = (folder.Path() / "Missing.xml").string();
    // The message names the missing path, and Parse after the failed Load leaves no categories.
    EXPECT_EQ(Text(library.Load(missing.c_str())),
              "Configuration file " + missing +
                  " is missing.\nScript documentation and code samples are not available.");
    library.Parse();
    EXPECT_TRUE(library.Categories().empty());

    const std::string invalid = WriteLibrary(folder, "<Lib><Category name=\"x\">");
    const std::string message = Text(library.Load(invalid.c_str()));
    const std::string expectedStart = "Configuration file " + invalid +
                                      " is invalid.\nScript documentation and code samples are not "
                                      "available.\n\nDetailed information:\nFilename: " +
                                      invalid + " Line: ";
    // Only the fixed start is compared, since the line and parser detail that follow are not fixed
    // by the test.
    EXPECT_EQ(message.substr(0, expectedStart.size()), expectedStart);
    library.Parse();
    EXPECT_TRUE(library.Categories().empty());
}
