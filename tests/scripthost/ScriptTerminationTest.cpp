#include "scripthost/ScriptTermination.h"
#include "tests/scripthost/ScriptTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace scripthost_test {
namespace {

using namespace std::chrono_literals;
using ScriptTerminationTest = ScriptHostTest;

// As the program does, before any test of this executable starts the engine.
[[maybe_unused]] const bool kPrepared = (PrepareScriptTermination(), true);

class ScriptThatNeverReturns : public ScriptHostTest, public testing::WithParamInterface<const char*> {};

// The evaluation that never returns by itself, and the script Sleep, end after a request from
// another thread (a signal handler in the program) that comes after the engine has asked several
// times whether to stop; the context stays usable afterwards. The request holds for the rest of its
// process, so each case runs in a process of its own.
TEST_P(ScriptThatNeverReturns, EndsOnARequestFromAnotherThread) {
    testing_support::RunInProcessOfItsOwn([&] {
        std::thread requester([] {
            std::this_thread::sleep_for(1000ms);
            RequestScriptTermination();
        });
        const Outcome outcome = Run(GetParam());
        requester.join();
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.text, "JavaScript execution terminated.");
        EXPECT_EQ(ResultOf("var result = 'still usable';"), "still usable");
    });
    EXPECT_FALSE(IsScriptTerminationRequested());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptThatNeverReturns,
                         testing::Values("while (true) {}",
                                         "for (;;) { try { while (true) {} } catch (e) {} }",
                                         "function handler() { while (true) {} }\nhandler();",
                                         "var busyUntil = Date.now() + 500;\n"
                                         "while (Date.now() < busyUntil) {}\n"
                                         "while (true) {}",
                                         "Sleep(2147483647);\nwhile (true) {}"));

// Without a request there is no time limit: a script busy for longer than the engine's question
// interval runs to its end.
TEST_F(ScriptTerminationTest, WithoutARequestAScriptRunsAsLongAsItTakes) {
    EXPECT_EQ(ResultOf("var end = Date.now() + 1000, turns = 0;\n"
                       "while (Date.now() < end) { ++turns; }\n"
                       "var result = turns > 0 ? 'done' : 'never ran';"),
              "done");
    EXPECT_FALSE(IsScriptTerminationRequested());
}

} // namespace
} // namespace scripthost_test
