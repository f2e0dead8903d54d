/*
 * Checks the conventions every native shares, using the general functions and ZFile. Each call is
 * traced to the log as "> Name(arguments)" before its arguments are tested, and nothing is logged
 * while logging is off. A wrong call throws a script Error "Name() - reason" that is also logged
 * as an error line and can be caught by the script. Two helpers are also tested directly:
 * CheckArgumentType, which names the failing argument counted from one, and TruncateScriptNumber,
 * which maps a script number into int32_t.
 */
#include "scripthost/NativeConvention.h"
#include "tests/scripthost/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace scripthost_test {
namespace {

using NativeConventionTest = ScriptHostTest;

TEST_F(NativeConventionTest, TracesEachCallWithItsArguments) {
    ASSERT_TRUE(
        Run("Left('abc', 2); GetHostName(1, 'two', null); Right('a\\0b', 1.5); NotifyInfo(true);").succeeded);
    const std::vector<SinkLine> expected{
        {ScriptMessageLevel::Info, "> Left(\"abc\",2)"},
        {ScriptMessageLevel::Info, "> GetHostName(1,\"two\",null)"},
        // The trace shows strings in the plain form, which ends at the first NUL.
        {ScriptMessageLevel::Info, "> Right(\"a\",1.5)"},
        {ScriptMessageLevel::Info, "> NotifyInfo(true)"},
    };
    EXPECT_EQ(sink_->logged, expected);
}

TEST_F(NativeConventionTest, TracesBeforeTestingTheArguments) {
    // The trace line comes before the error line, even though the call fails its argument test.
    EXPECT_FALSE(Run("Left(5);").succeeded);
    const std::vector<SinkLine> expected{
        {ScriptMessageLevel::Info, "> Left(5)"},
        {ScriptMessageLevel::Error, "Left() - Wrong number of arguments"},
    };
    EXPECT_EQ(sink_->logged, expected);
}

TEST_F(NativeConventionTest, TracesNothingWhileLoggingIsOff) {
    global_.EnableLogging(false);
    EXPECT_TRUE(Run("Left('abc', 2);").succeeded);
    // A failing call also logs nothing, so error lines are suppressed along with traces while
    // logging is off.
    EXPECT_FALSE(Run("Left();").succeeded);
    EXPECT_TRUE(sink_->logged.empty());
}

struct WrongCall {
    const char* script;
    const char* message;
};

// Every wrong call throws "<name>() - <reason>"; the same message reaches the script log.
TEST_F(NativeConventionTest, WrongArgumentsThrowTheFunctionsReason) {
    // Cases cover missing arguments, each wrong type per position, and ZFile methods whose reason
    // is a domain check (file mode) rather than a count or type.
    const WrongCall cases[] = {
        {"NotifyInfo();", "NotifyInfo() - Wrong number of arguments"},
        {"NotifyWarning();", "NotifyWarning() - Wrong number of arguments"},
        {"NotifyError();", "NotifyError() - Wrong number of arguments"},
        {"Beep();", "Beep() - Wrong number of arguments"},
        {"Beep(440);", "Beep() - Wrong number of arguments"},
        {"Beep('440', 10);", "Beep() - Wrong type for argument 1"},
        {"Beep(440, null);", "Beep() - Wrong type for argument 2"},
        {"Left();", "Left() - Wrong number of arguments"},
        {"Left('abc');", "Left() - Wrong number of arguments"},
        {"Left('abc', '2');", "Left() - Wrong type for argument 2"},
        {"Left(1, 2);", "Left() - Wrong type for argument 1"},
        {"Right(null, 2);", "Right() - Wrong type for argument 1"},
        {"Right('abc', true);", "Right() - Wrong type for argument 2"},
        {"Sleep();", "Sleep() - Wrong number of arguments"},
        {"Sleep('10');", "Sleep() - Wrong type for argument 1"},
        {"GetEnvironmentVariable();", "GetEnvironmentVariable() - Wrong number of arguments"},
        {"GetEnvironmentVariable(5);", "GetEnvironmentVariable() - Wrong type for argument 1"},
        {"new ZFile().Open();", "ZFile.Open() - Wrong number of arguments"},
        {"new ZFile().Open('a');", "ZFile.Open() - Wrong number of arguments"},
        {"new ZFile().Open('a', 5);", "ZFile.Open() - Wrong type for argument 2"},
        {"new ZFile().Open(5, 'r');", "ZFile.Open() - Wrong type for argument 1"},
        // Both arguments are tested; the reason is that of the last failed test.
        {"new ZFile().Open(5);", "ZFile.Open() - Wrong number of arguments"},
        {"new ZFile().Open('a', 'x');", "ZFile.Open() - Unknown file mode"},
        {"new ZFile().Open(5, 'rw');", "ZFile.Open() - Unknown file mode"},
        {"new ZFile().Write();", "ZFile.Write() - Wrong number of arguments"},
        {"new ZFile().Write(5);", "ZFile.Write() - Wrong type for argument 1"},
        {"new ZFile().ReadLine('5');", "ZFile.ReadLine() - Wrong type for argument 1"},
        {"new ZFile().Seek();", "ZFile.Seek() - Wrong number of arguments"},
        {"new ZFile().Seek('0');", "ZFile.Seek() - Wrong type for argument 1"},
    };
    for (const WrongCall& test : cases) {
        SCOPED_TRACE(test.script);
        // The log is cleared per case, so LoggedErrors sees only this script's single error line.
        sink_->logged.clear();
        const Outcome outcome = Run(test.script);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.text, std::string("Error: ") + test.message);
        // Every script here is one line, so the reported line is 1.
        EXPECT_EQ(outcome.line, 1);
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{test.message});
    }
}

TEST_F(NativeConventionTest, TheThrownErrorCanBeCaughtByTheScript) {
    // The thrown value is a real Error whose message is the same "Name() - reason" text.
    EXPECT_EQ(ResultOf("var result; try { Left('abc'); } catch (e) { result = (e instanceof Error) + ':' + "
                       "e.message; }"),
              "true:Left() - Wrong number of arguments");
}

TEST(CheckArgumentTypeTest, NamesTheArgumentCountedFromOne) {
    // A bare context without the host's globals is enough for value checks; it is released at the
    // end.
    const JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    plx::CAStr reason("Wrong number of arguments");
    // A matching type returns true and leaves the reason untouched.
    EXPECT_TRUE(CheckArgumentType(context, 0, JSValueMakeNumber(context, 1), kJSTypeNumber, reason));
    EXPECT_STREQ(reason.c_str(), "Wrong number of arguments");
    // null is not of type object for the engine, so index 2 fails and the reason names argument 3.
    EXPECT_FALSE(CheckArgumentType(context, 2, JSValueMakeNull(context), kJSTypeObject, reason));
    EXPECT_STREQ(reason.c_str(), "Wrong type for argument 3");
    JSGlobalContextRelease(context);
}

TEST(TruncateScriptNumberTest, TruncatesTowardZeroAndSaturates) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Traced cases: fractions drop toward zero (2.9 to 2, -2.9 to -2), NaN gives 0, and anything
    // beyond the int32_t range, including the infinities, saturates. 2147483647.5 truncates to the
    // maximum, and -2147483648.0 is exactly the minimum.
    const struct {
        double number;
        int32_t integer;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {std::nan(""), 0},
        {1e20, std::numeric_limits<int32_t>::max()},
        {-1e20, std::numeric_limits<int32_t>::min()},
        {infinity, std::numeric_limits<int32_t>::max()},
        {-infinity, std::numeric_limits<int32_t>::min()},
        {2147483647.5, std::numeric_limits<int32_t>::max()},
        {-2147483648.0, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TruncateScriptNumber(test.number), test.integer) << test.number;
    }
}

} // namespace
} // namespace scripthost_test
