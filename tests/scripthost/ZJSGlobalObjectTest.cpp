/*
 * Tests CZJSGlobalObject: what Evaluate reports as success, error line and error text, and how
 * handler sections are declared and numbered. It also covers the static syntax checks and keeping
 * contexts apart across creation and destruction. Messages are checked at the sink given to Init,
 * and a failing native function or sink must leave the context usable. Fixture tests go through
 * ScriptHostTest's Run, ResultOf and sink_. The other tests build and Init their own objects.
 */
#include "scripthost/ZJSGlobalObject.h"
#include "scripthost/HostErrorFlag.h"
#include "scripthost/ScriptLog.h"
#include "tests/scripthost/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace scripthost_test {
namespace {

using ZJSGlobalObjectTest = ScriptHostTest;

// An empty script and a null one both give success, line -1 and "Success.".
TEST_F(ZJSGlobalObjectTest, EmptyAndNullScriptsSucceedWithTheDefaultOutcome) {
    for (const char* script : {"", static_cast<const char*>(nullptr)}) {
        const Outcome outcome = Run(script);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.line, -1);
        EXPECT_EQ(outcome.text, "Success.");
    }
}

// One script whose evaluation fails, with the line expected and the start of the text.
struct LineCase {
    const char* name;
    const char* script;
    int line;
    const char* textStart;
};

// Engine errors, errors thrown by native functions and syntax errors all report the line as written.
TEST_F(ZJSGlobalObjectTest, ErrorsReportTheLineAsWritten) {
    // A thrown string carries no position, so its line is -1.
    const LineCase cases[] = {
        {"engine error", "var a = 1;\nnoSuchVariable;\n", 2, "ReferenceError"},
        {"native error", "var a = 1;\nLeft();\n", 2, "Error: Left() - Wrong number of arguments"},
        {"native error on line 1", "Right('a');", 1, "Error: Right() - Wrong number of arguments"},
        {"thrown Error", "\n\n\nthrow new Error('late');", 4, "Error: late"},
        {"syntax error", "var a = 1;\nvar b = 2;\nvar c = (;\n", 3, "SyntaxError"},
        {"thrown string", "throw 'plain text';", -1, "plain text"},
    };
    for (const LineCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Outcome outcome = Run(test.script);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.line, test.line);
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(outcome.text.rfind(test.textStart, 0), 0u) << outcome.text;
    }
}

// The declaration wraps the section in a function named "____" plus the handler name. Lines are
// counted from the section's own first line, not from the wrapper's.
TEST_F(ZJSGlobalObjectTest, HandlerLinesCountFromTheSectionsFirstLine) {
    const char* section = "var a = 1;\nif (a == 1) Left('x');\nreturn a;";
    ASSERT_TRUE(Run(CZJSGlobalObject::FormatHandlerDeclaration("OnData", section).c_str()).succeeded);
    const Outcome native = Run("____OnData();");
    EXPECT_FALSE(native.succeeded);
    EXPECT_EQ(native.line, 2);

    ASSERT_TRUE(
        Run(CZJSGlobalObject::FormatHandlerDeclaration("OnTimer", "\n\nmissing();").c_str()).succeeded);
    const Outcome engine = Run("____OnTimer();");
    EXPECT_FALSE(engine.succeeded);
    EXPECT_EQ(engine.line, 3);
}

// Neither a native error nor an engine error discards the context or what it defines.
TEST_F(ZJSGlobalObjectTest, TheContextStaysUsableAndKeepsDefinitionsAfterAnError) {
    ASSERT_TRUE(Run("var kept = 'before';").succeeded);
    EXPECT_FALSE(Run("Left();").succeeded);
    EXPECT_FALSE(Run("nothing.here;").succeeded);
    EXPECT_EQ(ResultOf("var result = kept + ' after';"), "before after");
}

// The flag describes the latest run: it is set after a native function threw, and an engine error
// after that clears it.
TEST_F(ZJSGlobalObjectTest, TheHostErrorFlagTellsWhetherANativeFunctionThrew) {
    EXPECT_FALSE(Run("Left();").succeeded);
    EXPECT_TRUE(IsHostErrorFlagSet());
    EXPECT_FALSE(Run("noSuchVariable;").succeeded);
    EXPECT_FALSE(IsHostErrorFlagSet());
}

// The out-parameters are overwritten by every check. After a success line is -1 and text is
// "Success.".
TEST(ZJSGlobalObjectSyntaxTest, ReportsTheLineOfASyntaxError) {
    int line = 0;
    plx::CAStr text;
    EXPECT_FALSE(CZJSGlobalObject::CheckSyntax("var a = 1;\nvar b = 2;\nvar c = 'open;\n", line, text));
    EXPECT_EQ(line, 3);
    EXPECT_EQ(std::string(text.c_str()).rfind("SyntaxError", 0), 0u) << text.c_str();

    EXPECT_TRUE(CZJSGlobalObject::CheckSyntax("var a = 1;\nfunction f() { return a; }", line, text));
    EXPECT_EQ(line, -1);
    EXPECT_STREQ(text.c_str(), "Success.");
}

// A bare `return` fails the plain check but passes inside the handler declaration. An error there
// is still numbered from the section, so `(;` on its second line reports 2.
TEST(ZJSGlobalObjectSyntaxTest, HandlerSectionsAreCheckedInsideTheirDeclaration) {
    int line = 0;
    plx::CAStr text;
    const char* withReturn = "if (DATA == '') {\n    return;\n}\nNotifyInfo(DATA);";
    // The engine refuses a return at the top level, so the raw check of a handler would fail.
    EXPECT_FALSE(CZJSGlobalObject::CheckSyntax(withReturn, line, text));
    EXPECT_TRUE(CZJSGlobalObject::CheckHandlerSyntax("OnData", withReturn, line, text)) << text.c_str();
    EXPECT_EQ(line, -1);

    EXPECT_FALSE(CZJSGlobalObject::CheckHandlerSyntax("OnData", "var a = 1;\nvar b = (;\n", line, text));
    EXPECT_EQ(line, 2);
}

// Only syntax is checked, so calling Left passes with no context at all, and a null script passes
// too.
TEST(ZJSGlobalObjectSyntaxTest, NeedsNoGlobalObject) {
    int line = 0;
    plx::CAStr text;
    EXPECT_TRUE(CZJSGlobalObject::CheckSyntax("Left('abc', 1);", line, text));
    EXPECT_TRUE(CZJSGlobalObject::CheckSyntax(nullptr, line, text));
}

// Without Init, Evaluate fails. Log with logging turned on must not fail either, even with no sink
// to reach.
TEST(ZJSGlobalObjectLifetimeTest, AnObjectWithoutContextRefusesToEvaluate) {
    CZJSGlobalObject global;
    int line = 0;
    plx::CAStr text;
    EXPECT_FALSE(global.Evaluate("var a = 1;", line, text));
    global.EnableLogging(true);
    global.Log("nothing to log to");
}

// Each Init makes its own context, so a global of the first is a ReferenceError in the second.
TEST(ZJSGlobalObjectLifetimeTest, ContextsDoNotSeeEachOthersGlobals) {
    CZJSGlobalObject first;
    CZJSGlobalObject second;
    first.Init(std::make_unique<CZJSGlobalObjectPrivate>());
    second.Init(std::make_unique<CZJSGlobalObjectPrivate>());
    int line = 0;
    plx::CAStr text;
    ASSERT_TRUE(first.Evaluate("var onlyInFirst = 1;", line, text));
    EXPECT_TRUE(first.Evaluate("onlyInFirst;", line, text));
    EXPECT_FALSE(second.Evaluate("onlyInFirst;", line, text));
    EXPECT_EQ(std::string(text.c_str()).rfind("ReferenceError", 0), 0u) << text.c_str();
}

// Three rounds make and destroy a global object. ZFile must be constructible and an instance of
// ZFile in every new context.
TEST(ZJSGlobalObjectLifetimeTest, ANewObjectAfterADestroyedOneHasWorkingScriptClasses) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CZJSGlobalObject global;
        global.Init(std::make_unique<CZJSGlobalObjectPrivate>());
        int line = 0;
        plx::CAStr text;
        EXPECT_TRUE(
            global.Evaluate("var f = new ZFile(); if (!(f instanceof ZFile) || f.LastError != 'Success.')"
                            " throw new Error('bad ZFile');",
                            line, text))
            << text.c_str();
    }
}

// The fixture has logging on, so Log reaches logged at Info level. Once logging is off, Log,
// LogScriptMessage and LogScriptError add nothing, but NotifyInfo still reaches notified.
TEST_F(ZJSGlobalObjectTest, LoggingOffSilencesTheLogButNotNotifications) {
    global_.Log("step one");
    ASSERT_EQ(sink_->logged.size(), 1u);
    EXPECT_EQ(sink_->logged[0], (SinkLine{ScriptMessageLevel::Info, "step one"}));

    global_.EnableLogging(false);
    global_.Log("step two");
    LogScriptMessage(global_.GetContext(), ScriptMessageLevel::Warning, "warning");
    LogScriptError(global_.GetContext(), "error");
    ASSERT_TRUE(Run("NotifyInfo('still shown'); Left('abc', 1);").succeeded);
    EXPECT_EQ(sink_->logged.size(), 1u);
    ASSERT_EQ(sink_->notified.size(), 1u);
    EXPECT_EQ(sink_->notified[0], (SinkLine{ScriptMessageLevel::Info, "still shown"}));
}

// Both calls reach the sink of the given context, with their levels, in call order.
TEST_F(ZJSGlobalObjectTest, LogScriptMessageReachesTheSinkOfTheContext) {
    LogScriptMessage(global_.GetContext(), ScriptMessageLevel::Warning, "careful");
    LogScriptError(global_.GetContext(), "broken");
    const std::vector<SinkLine> expected{{ScriptMessageLevel::Warning, "careful"},
                                         {ScriptMessageLevel::Error, "broken"}};
    EXPECT_EQ(sink_->logged, expected);
}

// A sink whose notification fails with a C++ exception, as an application sink might.
class CThrowingSink : public CZJSGlobalObjectPrivate {
public:
    // Every notification throws, so each NotifyInfo call fails inside the sink.
    void Notify(ScriptMessageLevel, const char*) override { throw std::runtime_error("sink failed"); }
    // Keeps only error-level texts, which is where a failure caught inside a native function
    // lands.
    void Log(ScriptMessageLevel level, const char* text) override {
        if (level == ScriptMessageLevel::Error) {
            errors.push_back(text);
        }
    }
    std::vector<std::string> errors;
};

// The raw pointer is taken before ownership moves into global, and it stays valid while global
// lives.
TEST(ZJSGlobalObjectLifetimeTest, AFailureInsideANativeFunctionLeavesTheHostUsable) {
    CTestGlobalObject global;
    auto sink = std::make_unique<CThrowingSink>();
    CThrowingSink* throwingSink = sink.get();
    global.Init(std::move(sink));
    global.EnableLogging(true);
    int line = 0;
    plx::CAStr text;
    // The sink's exception is caught and logged as an error, and the script goes on to define
    // `after`.
    EXPECT_TRUE(global.Evaluate("NotifyInfo('x'); var after = 1;", line, text)) << text.c_str();
    EXPECT_EQ(throwingSink->errors, std::vector<std::string>{"NotifyInfo() - sink failed"});
    // A script exception raised while a native function converts its argument is contained as well.
    EXPECT_FALSE(global.Evaluate("Left({ toString() { throw new Error('inner'); } }, 1);", line, text));
    // The text names the argument's type, not the "inner" error its conversion threw.
    EXPECT_STREQ(text.c_str(), "Error: Left() - Wrong type for argument 1");
    // `after` from the first evaluation is still 1, so the context survived both failures.
    EXPECT_TRUE(global.Evaluate("var again = Left('abc', after);", line, text)) << text.c_str();
}

} // namespace
} // namespace scripthost_test
