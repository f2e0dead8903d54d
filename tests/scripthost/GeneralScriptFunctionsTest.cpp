#include "tests/scripthost/ScriptTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace scripthost_test {
namespace {

using GeneralScriptFunctionsTest = ScriptHostTest;

struct SliceCase {
    const char* script;
    const char* result;
};

TEST_F(GeneralScriptFunctionsTest, LeftAndRightCountBytesOfTheText) {
    const SliceCase cases[] = {
        {"var result = Left('abcdef', 3);", "abc"},
        {"var result = Left('abcdef', 0);", ""},
        {"var result = Left('abcdef', -2);", ""},
        {"var result = Left('abc', 5);", "abc"},
        {"var result = Left('abcdef', 2.9);", "ab"},
        {"var result = Left('abcdef', NaN);", ""},
        {"var result = Left('abcdef', 1e20);", "abcdef"},
        {"var result = Right('abcdef', 2);", "ef"},
        {"var result = Right('abcdef', -1);", ""},
        {"var result = Right('abc', 3);", "abc"},
        // One character of the ANSI code page is one byte.
        {"var result = Left('\xE4\xF6\xFC', 2);", "\xE4\xF6"},
        {"var result = Right('\xE4\xF6\xFC', 1);", "\xFC"},
        // A text longer than the count ends at its first NUL, as all plain text does.
        {"var result = Left('ab\\0cd', 3);", "ab\\0cd"},
        {"var result = Left('ab\\0cd', 1);", "a"},
    };
    for (const SliceCase& test : cases) {
        EXPECT_EQ(ResultOf(test.script), test.result) << test.script;
    }
}

TEST_F(GeneralScriptFunctionsTest, NotificationsReachTheSinkAtTheirLevelWhateverTheLogging) {
    global_.EnableLogging(false);
    ASSERT_TRUE(
        Run("NotifyInfo('hello'); NotifyWarning(42); NotifyError({ toString() { return 'obj'; } }, 'extra');")
            .succeeded);
    const std::vector<SinkLine> expected{
        {ScriptMessageLevel::Info, "hello"},
        {ScriptMessageLevel::Warning, "42"},
        {ScriptMessageLevel::Error, "obj"},
    };
    EXPECT_EQ(sink_->notified, expected);
    EXPECT_TRUE(sink_->logged.empty());
}

TEST_F(GeneralScriptFunctionsTest, GetEnvironmentVariableTellsAMissingVariableFromAnEmptyOne) {
    testing_support::ScopedEnv set("DRAVIK_TEST_VALUE", "caf\xC3\xA9");
    testing_support::ScopedEnv empty("DRAVIK_TEST_EMPTY", "");
    testing_support::ScopedEnv missing("DRAVIK_TEST_MISSING", std::nullopt);
    // The value arrives as text, UTF-8 in the environment and e-acute in the script.
    EXPECT_EQ(ResultOf("var result = GetEnvironmentVariable('DRAVIK_TEST_VALUE');"), "caf\xE9");
    EXPECT_EQ(
        ResultOf("var v = GetEnvironmentVariable('DRAVIK_TEST_EMPTY'); var result = typeof v + ':' + v;"),
        "string:");
    EXPECT_EQ(ResultOf("var result = typeof GetEnvironmentVariable('DRAVIK_TEST_MISSING');"), "undefined");
}

TEST_F(GeneralScriptFunctionsTest, GetHostNameGivesTheComputerNameAndIgnoresArguments) {
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof(name) - 1), 0);
    EXPECT_EQ(ResultOf("var result = GetHostName();"), name);
    EXPECT_EQ(ResultOf("var result = GetHostName(1, 'two', 3);"), name);
}

TEST_F(GeneralScriptFunctionsTest, SleepWaitsAtLeastTheGivenTime) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run("Sleep(60);").succeeded);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST_F(GeneralScriptFunctionsTest, SleepWithoutAUsableTimeReturns) {
    // Negative times and NaN mean no wait at all; the test would hang otherwise.
    EXPECT_EQ(ResultOf("var result = typeof Sleep(-1) + typeof Sleep(-1e30) + typeof Sleep(NaN);"),
              "undefinedundefinedundefined");
}

} // namespace
} // namespace scripthost_test
