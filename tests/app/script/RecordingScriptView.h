/*
 * Test double for IScriptView that records what the scripts ask of the view instead of acting on
 * it. Protocol entries collect in `lines`, device writes in `writes` while `running` is set, the
 * timer interval in `timerMs`, and hot key calls in counters. The defaulted equality and the
 * stream operators let GoogleTest compare recorded entries and print them readably when an
 * expectation fails.
 */
#pragma once

#include "app/document/HotKeySettings.h"
#include "app/script/ScriptView.h"

#include <ostream>
#include <string>
#include <vector>

namespace script_test {

struct ProtocolLine {
    std::string text;
    ProtocolEntryType type;
    bool operator==(const ProtocolLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ProtocolLine& line) {
    return out << '(' << line.type << ", \"" << line.text << "\")";
}

struct DeviceWrite {
    int32_t count;
    int32_t timeoutMs;
    std::string text;
    bool operator==(const DeviceWrite&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DeviceWrite& write) {
    return out << '(' << write.count << ", " << write.timeoutMs << ", \"" << write.text << "\")";
}

// The scripts' view as the tests see it: protocol lines, device writes, timer and hot key recorded;
// the device "runs" while `running` is set.
class CRecordingScriptView final : public IScriptView {
public:
    void AddProtocolEntry(const char* text, ProtocolEntryType type) override {
        lines.push_back({text, type});
    }
    // With `running` cleared a write returns -1 and leaves `writes` unchanged; otherwise the whole
    // count is reported as written.
    int32_t WriteToDevice(int32_t count, int32_t timeoutMs, const char* text) override {
        if (!running) {
            return -1;
        }
        writes.push_back({count, timeoutMs, text});
        return count;
    }
    void SetScriptTimer(int32_t ms) override { timerMs = ms; }
    // Reports whether a timer was set and clears it, so a second kill returns false; a timer set
    // to 0 counts as not set.
    bool KillScriptTimer() override {
        const bool wasRunning = timerMs != 0;
        timerMs = 0;
        return wasRunning;
    }
    CHotKeySettings& HotKeySettings() override { return hotKey; }
    void UnregisterHotKey() override { ++unregistered; }
    // Registration always succeeds here and is only counted, so tests can check how often the
    // scripts re-register.
    bool RegisterHotKey() override {
        ++registered;
        return true;
    }
    wxWindow* DialogParent() override { return nullptr; }

    std::vector<ProtocolLine> lines;
    std::vector<DeviceWrite> writes;
    bool running = true;
    int32_t timerMs = 0;
    CHotKeySettings hotKey;
    int unregistered = 0;
    int registered = 0;
};

} // namespace script_test
