// Every script of the shipped library parses with the real engine, the way the program takes it:
// sample sections as a new document gets them (with their added line feed), checked on their own
// as the script editor does and, for the handlers, inside the function that runs them; snippet
// code after the editor's escape decoding, on its own, since it may go into any section.
#include "app/document/ScriptSections.h"
#include "foundation/strings/AStr.h"
#include "scripthost/ZJSGlobalObject.h"
#include "tests/app/DocumentTestSupport.h"
#include "tests/app/resources/SampleLibraryModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app_test::Text;

class SampleLibrarySyntaxTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(library_.Load()); }

    static void ExpectParses(const std::string& script, const std::string& what) {
        int line = 0;
        plx::CAStr message;
        EXPECT_TRUE(CZJSGlobalObject::CheckSyntax(script.c_str(), line, message))
            << what << ", line " << line << ": " << message.c_str() << "\n"
            << script;
    }

    static void ExpectHandlerParses(const char* handler, const std::string& section,
                                    const std::string& what) {
        int line = 0;
        plx::CAStr message;
        EXPECT_TRUE(CZJSGlobalObject::CheckHandlerSyntax(handler, section.c_str(), line, message))
            << what << " as a handler, line " << line << ": " << message.c_str() << "\n"
            << section;
    }

    library_test::ShippedLibrary library_;
};

TEST_F(SampleLibrarySyntaxTest, EverySampleSectionParses) {
    int checked = 0;
    for (const library_test::Category& category : library_.Categories()) {
        for (const library_test::Entry& entry : category.entries) {
            if (entry.element != "Sample") {
                continue;
            }
            for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
                const settings::ScriptSectionNames& names = settings::kScriptSections[index];
                const auto field = entry.fields.find(names.element);
                ASSERT_NE(entry.fields.end(), field) << entry.name << " lacks " << names.element;
                const std::string section = field->second.text + "\n";
                const std::string what = entry.name + ", " + names.name;
                // Checked on its own, a handler must not return at the top level.
                ExpectParses(section, what);
                if (index > 0) {
                    ExpectHandlerParses(names.name, section, what);
                }
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 6);
}

TEST_F(SampleLibrarySyntaxTest, EverySnippetParses) {
    int checked = 0;
    for (const library_test::Category& category : library_.Categories()) {
        for (const library_test::Entry& entry : category.entries) {
            const auto code = entry.fields.find("Code");
            if (entry.element != "Snippet" || code == entry.fields.end()) {
                continue;
            }
            plx::CAStr decoded(code->second.text.c_str(), static_cast<int>(code->second.text.size()));
            decoded.Unescape();
            ExpectParses(Text(decoded), entry.name);
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);
}

// The check is real: what the rules forbid is refused.
TEST_F(SampleLibrarySyntaxTest, TheCheckRefusesWhatTheRulesForbid) {
    int line = 0;
    plx::CAStr message;
    EXPECT_FALSE(CZJSGlobalObject::CheckSyntax("if (DATA) {\n    return;\n}\n", line, message));
    EXPECT_EQ(2, line);
    // A single backslash before n, decoded by the editor, breaks a string literal in two lines.
    plx::CAStr decoded("SendKeyStrokes(\"a\\nb\");");
    decoded.Unescape();
    EXPECT_FALSE(CZJSGlobalObject::CheckSyntax(decoded.c_str(), line, message));
}

} // namespace
