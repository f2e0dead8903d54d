// Checks the shipped snippet and sample library against the rules its authors follow (see the
// comment at the top of resources/Dravik.xml) and against the script functions it documents.
#include "app/document/DefaultSample.h"
#include "app/document/ScriptSections.h"
#include "tests/app/DocumentTestSupport.h"
#include "tests/app/resources/SampleLibraryModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using app_test::Text;

using library_test::Category;
using library_test::Entry;

// These are the fields the editor shows as description text, shared by the backslash check and the
// constants check.
const std::set<std::string> kDescriptionFields = {"ShortDesc", "LongDesc", "Params", "Returns",
                                                  "Remarks",   "Example",  "SeeAlso"};

// A run of backslashes of odd length: one of them is not doubled.
bool HasSingleBackslash(const std::string& text) {
    // Counts the current run of consecutive backslashes.
    std::size_t run = 0;
    // The appended space ends a run that reaches the end of the text, so a trailing single
    // backslash is still caught.
    for (const char c : text + " ") {
        if (c == '\\') {
            ++run;
        } else if (run % 2 == 1) {
            return true;
        } else {
            run = 0;
        }
    }
    return false;
}

// Underscore counts as a word character, so identifiers such as MB_OK are one word.
bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool ContainsWord(const std::string& text, const std::string& word) {
    // Each later search starts one past the last hit, so overlapping occurrences are all tried.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !IsWordCharacter(text[at - 1]);
        const std::size_t end = at + word.size();
        // Both neighbours must be non-word characters or text ends: MB_OK inside MB_OKCANCEL fails
        // because C follows, and the search moves on.
        if (startsWord && (end == text.size() || !IsWordCharacter(text[end]))) {
            return true;
        }
    }
    return false;
}

// Each test gets its own freshly loaded library; a load failure in SetUp stops the test before its
// body runs.
class SampleLibraryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(library_.Load()); }

    const Entry* Find(const std::string& name) const { return library_.Find(name); }

    library_test::ShippedLibrary library_;
    // These references bind to library_'s members at construction, which works because library_ is
    // declared first; they show the data Load fills in during SetUp.
    const std::vector<Category>& categories_ = library_.Categories();
    const std::map<std::string, const Entry*>& entries_ = library_.Entries();
};

// Reads the raw bytes of the file rather than the parsed text, so encoding and entities play no
// part.
TEST_F(SampleLibraryTest, IsAsciiOnly) {
    const std::string bytes = app_test::ReadFileText(DRAVIK_LIBRARY_PATH);
    // Any byte with the high bit set is outside ASCII; masking with 0x80 works whether char is
    // signed or not.
    const auto wide = std::find_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    EXPECT_EQ(bytes.end(), wide) << "non-ASCII byte at offset " << (wide - bytes.begin());
}

TEST_F(SampleLibraryTest, HoldsOnlyCategoriesOfOneKindOfEntry) {
    // Load has already asserted that categories_ is not empty, so front() has an element here.
    EXPECT_EQ(settings::kSampleCategory, categories_.front().path) << "the samples come first";
    std::set<std::string> paths;
    for (const Category& category : categories_) {
        EXPECT_EQ("Category", category.element) << category.path;
        EXPECT_FALSE(category.path.empty());
        EXPECT_TRUE(paths.insert(category.path).second) << "duplicate category " << category.path;
        EXPECT_FALSE(category.entries.empty()) << category.path;
        // The sample category may hold only Sample entries and every other category only Snippet
        // entries.
        const std::string kind = category.path == settings::kSampleCategory ? "Sample" : "Snippet";
        // Entry names are checked for duplicates only within one category here.
        std::set<std::string> names;
        for (const Entry& entry : category.entries) {
            EXPECT_EQ(kind, entry.element) << category.path << ": " << entry.name;
            EXPECT_FALSE(entry.name.empty()) << category.path;
            EXPECT_TRUE(names.insert(entry.name).second) << "duplicate entry " << entry.name;
        }
    }
}

// The script editor expands the second top-level node of the category tree and selects its
// first child: that node must have children for the editor to open on a list of entries.
TEST_F(SampleLibraryTest, TheSecondTopLevelNodeHasChildren) {
    std::vector<std::string> topLevel;
    std::set<std::string> withChildren;
    for (const Category& category : categories_) {
        // The head is the path up to its first backslash, or the whole path when it has none; for
        // Files\Read the head is Files.
        const std::string head = category.path.substr(0, category.path.find('\\'));
        // topLevel keeps the heads in the order they first appear in the file, which is the order
        // the editor's tree shows.
        if (std::find(topLevel.begin(), topLevel.end(), head) == topLevel.end()) {
            topLevel.push_back(head);
        }
        // A path with a backslash marks its head as a node with children.
        if (category.path.find('\\') != std::string::npos) {
            withChildren.insert(head);
        }
    }
    ASSERT_GE(topLevel.size(), 2u);
    // topLevel[1] is the second distinct head; it must have at least one category below it.
    EXPECT_TRUE(withChildren.count(topLevel[1]) == 1) << topLevel[1];
}

TEST_F(SampleLibraryTest, EntriesHaveTheirFieldsStoredByTheRules) {
    // Samples allow the description fields without Params, Returns and Example, plus one field per
    // script section.
    std::set<std::string> sampleFields = {"ShortDesc", "LongDesc", "Remarks", "SeeAlso"};
    for (const auto& section : settings::kScriptSections) {
        sampleFields.insert(section.element);
    }
    const std::set<std::string> snippetFields = {"ShortDesc", "LongDesc", "Remarks", "SeeAlso",
                                                 "Code",      "Params",   "Returns", "Example"};
    for (const Category& category : categories_) {
        for (const Entry& entry : category.entries) {
            const std::set<std::string>& allowed = entry.element == "Sample" ? sampleFields : snippetFields;
            // Both short and long descriptions must be present and non-empty for every entry.
            EXPECT_FALSE(entry.fields.count("ShortDesc") == 0 || entry.fields.at("ShortDesc").text.empty())
                << entry.name;
            EXPECT_FALSE(entry.fields.count("LongDesc") == 0 || entry.fields.at("LongDesc").text.empty())
                << entry.name;
            for (const auto& [name, field] : entry.fields) {
                EXPECT_EQ(1u, allowed.count(name)) << entry.name << ": unknown field " << name;
                // Every storage problem ReadField found is reported separately.
                for (const std::string& problem : field.problems) {
                    ADD_FAILURE() << entry.name << ": " << name << " " << problem;
                }
                // Code and descriptions are escape-decoded by the editor: a backslash must be
                // written twice to reach the script or the reader as one.
                if (name == "Code" || kDescriptionFields.count(name) == 1) {
                    // For example, a Code text holding a\nb with one backslash would reach the
                    // script as a real line feed.
                    EXPECT_FALSE(HasSingleBackslash(field.text))
                        << entry.name << ": " << name << " has a single backslash";
                }
            }
            // A sample needs every script section, even an empty one; a snippet needs non-empty
            // Code.
            if (entry.element == "Sample") {
                for (const auto& section : settings::kScriptSections) {
                    EXPECT_EQ(1u, entry.fields.count(section.element))
                        << entry.name << " lacks " << section.element;
                }
            } else {
                EXPECT_FALSE(entry.fields.count("Code") == 0 || entry.fields.at("Code").text.empty())
                    << entry.name;
            }
        }
    }
}

// Iterates the name index, so each name is checked once.
TEST_F(SampleLibraryTest, SeeAlsoNamesExistingEntries) {
    for (const auto& [name, entry] : entries_) {
        const auto seeAlso = entry->fields.find("SeeAlso");
        if (seeAlso == entry->fields.end()) {
            continue;
        }
        std::string list = seeAlso->second.text;
        std::size_t start = 0;
        // The condition allows start to equal the size, so the last item is read; an empty list or
        // a trailing comma gives an empty reference, which must then also be an entry name.
        while (start <= list.size()) {
            // A missing comma is clamped to the end of the list: for A, B the items are A and then
            // B with its leading space, and start then passes the size and ends the loop.
            const std::size_t comma = std::min(list.find(',', start), list.size());
            std::string reference = list.substr(start, comma - start);
            // Spaces are trimmed from both ends; a reference made only of spaces becomes empty.
            reference.erase(0, reference.find_first_not_of(' '));
            reference.erase(reference.find_last_not_of(' ') + 1);
            EXPECT_NE(nullptr, Find(reference)) << name << " refers to \"" << reference << "\"";
            start = comma + 1;
        }
    }
}

// Every script function of the program and of its script classes has a snippet that says
// what it takes, what it gives and how it is called.
TEST_F(SampleLibraryTest, DocumentsEveryScriptFunction) {
    // Each name here is looked up as an entry name, so class members are written as Class.Member.
    const char* functions[] = {"NotifyInfo",
                               "NotifyWarning",
                               "NotifyError",
                               "Beep",
                               "Left",
                               "Right",
                               "Sleep",
                               "GetHostName",
                               "GetEnvironmentVariable",
                               "MessageBox",
                               "ActivateWindow",
                               "StartApplication",
                               "SendKeyStrokes",
                               "SetDelayCharacter",
                               "SetDelayTime",
                               "EnableDelayCharacter",
                               "WriteToDevice",
                               "SetTimer",
                               "KillTimer",
                               "EnableHotkey",
                               "CopyToClipboard",
                               "GetFromClipboard",
                               "InputBox",
                               "ZFile",
                               "ZFile.Open",
                               "ZFile.Write",
                               "ZFile.ReadLine",
                               "ZFile.Seek",
                               "ZFile.Close",
                               "ZDatabase",
                               "ZDatabase.Open",
                               "ZDatabase.Close",
                               "ZDatabase.Select",
                               "ZDatabase.Execute",
                               "ZRecordSet.GetValue",
                               "ZRecordSet.SetValue",
                               "ZRecordSet.GetFieldName",
                               "ZRecordSet.MoveFirst",
                               "ZRecordSet.MoveLast",
                               "ZRecordSet.MoveNext",
                               "ZRecordSet.Update",
                               "ZRecordSet.Delete",
                               "ZRecordSet.Close"};
    for (const char* function : functions) {
        const Entry* entry = Find(function);
        // The first missing entry ends the test, since the field checks below would read through a
        // null pointer.
        ASSERT_NE(nullptr, entry) << function;
        for (const char* field : {"Params", "Returns", "Example", "Code"}) {
            EXPECT_FALSE(entry->fields.count(field) == 0 || entry->fields.at(field).text.empty())
                << function << " lacks " << field;
        }
        // at is reached only after the check above; a missing Code field makes at throw, which
        // gtest reports as a failure.
        const std::string code = entry->fields.at("Code").text;
        // When there is no dot, find gives npos and npos plus one wraps to zero, so the whole name
        // is kept; ZFile.Open gives Open and Beep gives Beep.
        const std::string called = std::string(function).substr(std::string(function).find('.') + 1);
        // A plain substring search: any occurrence of the name in the code counts, even inside a
        // longer identifier.
        EXPECT_NE(std::string::npos, code.find(called)) << function << ": the code does not use it";
    }

    // Properties and global values only need a Returns field, since they take no arguments.
    const char* values[] = {"DATA",
                            "DATARAW",
                            "SendKeyStrokesMethod",
                            "ZFile.IsOpen",
                            "ZFile.EOF",
                            "ZFile.LastError",
                            "ZDatabase.IsOpen",
                            "ZDatabase.LastError",
                            "ZRecordSet.IsOpen",
                            "ZRecordSet.EOF",
                            "ZRecordSet.LastError",
                            "ZRecordSet.FieldCount"};
    for (const char* value : values) {
        const Entry* entry = Find(value);
        ASSERT_NE(nullptr, entry) << value;
        EXPECT_FALSE(entry->fields.count("Returns") == 0 || entry->fields.at("Returns").text.empty())
            << value;
    }
}

TEST_F(SampleLibraryTest, DocumentsEveryConstant) {
    // All description texts of all entries are joined with line feeds so that no word can form
    // across the boundary of two fields.
    std::string descriptions;
    for (const auto& [name, entry] : entries_) {
        for (const auto& [fieldName, field] : entry->fields) {
            // Only the description fields are searched, so a constant that appears only in Code
            // does not count.
            if (kDescriptionFields.count(fieldName) == 1) {
                descriptions += field.text + "\n";
            }
        }
    }
    const char* constants[] = {"CTRL",
                               "ALT",
                               "SHIFT",
                               "STRING",
                               "STRING_MULTI",
                               "LONG",
                               "DOUBLE",
                               "MB_ABORTRETRYIGNORE",
                               "MB_OK",
                               "MB_OKCANCEL",
                               "MB_RETRYCANCEL",
                               "MB_YESNO",
                               "MB_YESNOCANCEL",
                               "MB_ICONEXCLAMATION",
                               "MB_ICONINFORMATION",
                               "MB_ICONQUESTION",
                               "MB_ICONSTOP",
                               "MB_DEFBUTTON1",
                               "MB_DEFBUTTON2",
                               "MB_DEFBUTTON3",
                               "MB_RET_ABORT",
                               "MB_RET_CANCEL",
                               "MB_RET_IGNORE",
                               "MB_RET_NO",
                               "MB_RET_OK",
                               "MB_RET_RETRY",
                               "MB_RET_YES",
                               "ENCODING_DEFAULT",
                               "ENCODING_RAW",
                               "ForwardOnly",
                               "Dynaset",
                               "Dynamic",
                               "Snapshot",
                               "ReadOnly",
                               "Lock",
                               "RowVersion",
                               "Values"};
    for (const char* constant : constants) {
        // A whole-word match is needed, so MB_OK is not satisfied by MB_OKCANCEL alone.
        EXPECT_TRUE(ContainsWord(descriptions, constant)) << constant;
    }
}

TEST_F(SampleLibraryTest, TheDefaultSampleTypesEachPacketFollowedByEnter) {
    // The default sample is looked up by name like any other entry and must be a Sample.
    const Entry* sample = Find(settings::kDefaultSample);
    ASSERT_NE(nullptr, sample);
    EXPECT_EQ("Sample", sample->element);
    // The expected call is matched character for character, so spacing and quoting must be exactly
    // as written here.
    EXPECT_NE(std::string::npos,
              sample->fields.at("ScriptOnData").text.find("SendKeyStrokes(DATA + \"{ENTER}\");"));
}

} // namespace
