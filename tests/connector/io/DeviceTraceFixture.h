#pragma once

#include "connector/trace/IoTrace.h"
#include "connector/trace/TraceLog.h"
#include "tests/connector/trace/TraceLogFixture.h"

#include <algorithm>
#include <string>

// Connects the device layer to the trace log at level 5 for each test, so a test can look for
// the lines a device wrote.
class DeviceTraceFixture : public TraceLogFixture {
protected:
    void SetUp() override {
        TraceLogFixture::SetUp();
        SetIoTraceHook(&WriteTrace);
        SetTraceLevel(5);
    }
    void TearDown() override {
        SetIoTraceHook(nullptr);
        TraceLogFixture::TearDown();
    }

    // True when the log holds a line of this type tag ("DevError", "DevInfo ") with this text and
    // this code ("8007001f" and the like; empty for a line without one).
    static bool HasLine(const std::string& tag, const std::string& text, const std::string& code = "") {
        const std::string field = code.empty() ? std::string(10, ' ') + ": " : "(" + code + "): ";
        const auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return TagOf(line) == tag && TextOf(line) == text && CodeOf(line) == field;
        });
    }
};
