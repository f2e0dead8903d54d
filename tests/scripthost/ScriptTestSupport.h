#pragma once

#include "foundation/strings/AStr.h"
#include "scripthost/ZJSGlobalObject.h"
#include "scripthost/ZJSGlobalObjectPrivate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scripthost_test {

struct SinkLine {
    ScriptMessageLevel level;
    std::string text;
    bool operator==(const SinkLine&) const = default;
};

// A sink that keeps every log line and notification for the test to read.
class CRecordingSink : public CZJSGlobalObjectPrivate {
public:
    void Log(ScriptMessageLevel level, const char* text) override { logged.push_back({level, text}); }
    void Notify(ScriptMessageLevel level, const char* text) override { notified.push_back({level, text}); }

    std::vector<SinkLine> logged;
    std::vector<SinkLine> notified;
};

// The outcome of one evaluation.
struct Outcome {
    bool succeeded;
    int line;
    std::string text;
};

// A global object that lets tests read values out of its context and build it as derived global
// objects do.
class CTestGlobalObject : public CZJSGlobalObject {
public:
    using CZJSGlobalObject::CreateContext;
    using CZJSGlobalObject::GetContext;
};

// A fresh global object with a recording sink and logging on, per test.
class ScriptHostTest : public testing::Test {
protected:
    ScriptHostTest();

    // Evaluates script in the test's context.
    Outcome Run(const char* script);
    // Evaluates script, which must succeed, and returns the escaped string form of the global
    // `result` (a NUL character reads backslash-zero, a backslash doubled).
    std::string ResultOf(const char* script);
    // The error lines of the script log.
    std::vector<std::string> LoggedErrors() const;

    CTestGlobalObject global_;
    CRecordingSink* sink_;
};

} // namespace scripthost_test
