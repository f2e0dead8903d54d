/*
 * Checks CNativeCall, which each native function wraps its body in. It is built with the call's
 * arguments, a traced name and a default result. Run or RunTracingNameOnly then executes a lambda
 * that tests the arguments with HasArguments, CheckType or CheckArgument and ends either with a
 * value or with call.Fail(). Three sample natives cover tracing by name only, exceptions escaping
 * the body, and the reason reported when several tests fail. The fixture replaces its context with
 * one whose global class holds these natives besides the general functions, and gives it a fresh
 * recording sink.
 */
#include "scripthost/NativeCall.h"
#include "scripthost/GlobalClass.h"
#include "tests/scripthost/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <stdexcept>

namespace scripthost_test {
namespace {

// Native functions written the way the script classes and the program's functions are.
JSValueRef OpenWithPassword(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                            const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "Test.Open",
                     CDefaultResult::Boolean(false));
    // Tracing by name only logs "> Test.Open()" without arguments; the test below relies on this
    // to keep a password in the argument out of the log.
    return call.RunTracingNameOnly([&] {
        // The || stops early, so the type is tested only once an argument is known to exist.
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
            return call.Fail();
        }
        return JSValueMakeBoolean(context, true);
    });
}

JSValueRef FailsInside(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                       const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "Test.Execute",
                     CDefaultResult::Number(-2));
    // Neither throw leaves the native. Run logs "Test.Execute() - " followed by the exception's
    // text ("std::bad_alloc", "driver gone") and returns the default -2. The explicit return type
    // lets a lambda made only of throws compile.
    return call.Run([&]() -> JSValueRef {
        if (call.ArgumentCount() == 0) {
            throw std::bad_alloc();
        }
        throw std::runtime_error("driver gone");
    });
}

JSValueRef ChecksEveryArgument(JSContextRef context, JSObjectRef, JSObjectRef thisObject,
                               size_t argumentCount, const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "Test.Select",
                     CDefaultResult::Null());
    return call.Run([&] {
        // Argument 0 is tested first and every later failed test overwrites the reason. For
        // TestSelect(1, 7), the type failure of argument 1 is reported as "Unknown Cursor type.".
        bool wellFormed = call.CheckArgument(0, kJSTypeString);
        if (argumentCount > 1 && !call.CheckArgument(1, kJSTypeNumber)) {
            wellFormed = false;
        } else if (argumentCount > 1 && call.IntegerArgument(1) > 3) {
            call.SetReason("Unknown Cursor type.");
            wellFormed = false;
        }
        return wellFormed ? JSValueMakeNumber(context, 1) : call.Fail();
    });
}

class NativeCallTest : public ScriptHostTest {
protected:
    NativeCallTest() {
        static constexpr std::array<JSStaticFunction, 3> functions{{
            {"TestOpen", OpenWithPassword, kJSPropertyAttributeNone},
            {"TestExecute", FailsInside, kJSPropertyAttributeNone},
            {"TestSelect", ChecksEveryArgument, kJSPropertyAttributeNone},
        }};
        // The raw pointer is taken before the move, so the test can still read the sink that
        // global_ then owns.
        auto sink = std::make_unique<CRecordingSink>();
        sink_ = sink.get();
        // A global class with functions of its own besides the general ones, as the program builds;
        // it replaces the context that the fixture made.
        global_.CreateContext(CreateGlobalClass({}, functions), std::move(sink));
        // Logging is switched on for the new context, since the tests read its traces.
        global_.EnableLogging(true);
    }
};

TEST_F(NativeCallTest, ADerivedGlobalObjectOffersTheGeneralFunctionsFollowedByItsOwn) {
    // typeof ZFile is undefined here, although the fixture's own context offers ZFile. The derived
    // global carries the general functions and its own natives, but not ZFile.
    EXPECT_EQ(ResultOf("var result = [typeof Left, typeof Beep, typeof TestOpen, typeof ZFile].join();"),
              "function,function,function,undefined");
}

TEST_F(NativeCallTest, ACallTracedByNameOnlyKeepsItsArgumentsOutOfTheLog) {
    // The connection-string-like argument with PWD never appears in the log, only the bare name.
    EXPECT_EQ(ResultOf("var result = TestOpen('DSN=x;PWD=secret');"), "true");
    // Fail with a number argument throws, so the evaluation fails and logs the type reason after
    // the name-only trace.
    EXPECT_FALSE(Run("TestOpen(5);").succeeded);
    const std::vector<SinkLine> expected{
        {ScriptMessageLevel::Info, "> Test.Open()"},
        {ScriptMessageLevel::Info, "> Test.Open()"},
        {ScriptMessageLevel::Error, "Test.Open() - Wrong type for argument 1"},
    };
    EXPECT_EQ(sink_->logged, expected);
}

TEST_F(NativeCallTest, AnExceptionInsideGivesTheDefaultResultAndIsLogged) {
    // Whichever exception escapes, bad_alloc with no arguments or runtime_error with one, both
    // calls give the default -2.
    EXPECT_EQ(ResultOf("var result = [TestExecute(), TestExecute(1)].join();"), "-2,-2");
    EXPECT_EQ(LoggedErrors(),
              (std::vector<std::string>{"Test.Execute() - std::bad_alloc", "Test.Execute() - driver gone"}));
}

TEST_F(NativeCallTest, TheReasonIsThatOfTheLastFailedTest) {
    // Traced through ChecksEveryArgument: with no arguments, the count reason is left. With (1,
    // 'x'), both types fail and argument 2 is named last. With (1, 7) and ('s', 7), the cursor
    // check overwrites any earlier reason. ('s', 2) passes and gives 1.
    const std::array<std::pair<const char*, const char*>, 4> cases{{
        {"TestSelect();", "Error: Test.Select() - Wrong number of arguments"},
        {"TestSelect(1, 'x');", "Error: Test.Select() - Wrong type for argument 2"},
        {"TestSelect(1, 7);", "Error: Test.Select() - Unknown Cursor type."},
        {"TestSelect('s', 7);", "Error: Test.Select() - Unknown Cursor type."},
    }};
    for (const auto& [script, text] : cases) {
        // Run's text is "Error: " plus the message the native threw.
        EXPECT_EQ(Run(script).text, text) << script;
    }
    EXPECT_EQ(ResultOf("var result = TestSelect('s', 2);"), "1");
}

} // namespace
} // namespace scripthost_test
