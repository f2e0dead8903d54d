/*
 * Implements the ScriptHostTest fixture: a fresh global object per test with a recording sink and
 * logging on, Run to evaluate a script and collect its outcome, ResultOf to read the escaped
 * string form of the global result, and LoggedErrors to pick the error lines out of the log.
 */
#include "tests/scripthost/ScriptTestSupport.h"

#include "scripthost/ScopedJSString.h"
#include "scripthost/StringBridge.h"

namespace scripthost_test {

ScriptHostTest::ScriptHostTest() {
    auto sink = std::make_unique<CRecordingSink>();
    // The raw pointer is kept before ownership moves into global_, so tests can read the sink
    // afterwards.
    sink_ = sink.get();
    global_.Init(std::move(sink));
    global_.EnableLogging(true);
}

Outcome ScriptHostTest::Run(const char* script) {
    int line = 0;
    plx::CAStr text;
    // Evaluate fills line and text; on failure the text is the error message that tests compare,
    // such as "Error: Left() - ...".
    const bool succeeded = global_.Evaluate(script, line, text);
    return {succeeded, line, text.c_str()};
}

std::string ScriptHostTest::ResultOf(const char* script) {
    const Outcome outcome = Run(script);
    // EXPECT rather than ASSERT keeps going, so the function still returns whatever result
    // currently holds, and the failing test shows both.
    EXPECT_TRUE(outcome.succeeded) << outcome.text << " (line " << outcome.line << ")";
    const JSContextRef context = global_.GetContext();
    const CScopedJSString name = CScopedJSString::FromName("result");
    const JSValueRef value =
        JSObjectGetProperty(context, JSContextGetGlobalObject(context), name.Get(), nullptr);
    plx::CAStr text;
    CopyJSValueToAStr(context, value, text);
    // The explicit length keeps the whole text instead of stopping at a first NUL byte.
    return std::string(text.c_str(), static_cast<size_t>(text.GetLength()));
}

std::vector<std::string> ScriptHostTest::LoggedErrors() const {
    std::vector<std::string> errors;
    // Info lines, such as call traces, are skipped; only Error lines are kept, in logged order.
    for (const SinkLine& line : sink_->logged) {
        if (line.level == ScriptMessageLevel::Error) {
            errors.push_back(line.text);
        }
    }
    return errors;
}

} // namespace scripthost_test
