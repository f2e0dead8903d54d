#pragma once

#include "connector/trace/TraceTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

// Where a layer's lines go and with which types and levels: the control layer writes through
// WriteTrace (Info, Error at level 1), the device layer through IoTrace (DevInfo, DevError at level 2).
struct TraceChannel {
    TraceFunction write;
    int32_t infoType;
    int32_t errorType;
    int32_t errorLevel;
};

// Traces one call of an operation: "<name> <--" when constructed, "<name> -->" with the
// operation's result when destroyed, so every path out of the operation writes exactly one exit line.
class CTraceCall {
public:
    CTraceCall(const TraceChannel& channel, std::string_view name, int32_t level);
    ~CTraceCall();
    CTraceCall(const CTraceCall&) = delete;
    CTraceCall& operator=(const CTraceCall&) = delete;

    // Records the result for the exit line and hands it back: `return call.Return(hr);`.
    int32_t Return(int32_t result) {
        result_ = result;
        return result;
    }
    // An error line: the full text (class, method, " -- " and what failed) with its HRESULT.
    void Error(const char* text, int32_t code) const;
    // A detail line at the call's level.
    void Detail(const char* text, int32_t code = 0) const;
    // Bytes as a hex dump at the call's level.
    void Dump(const void* bytes, int32_t count) const;

private:
    const TraceChannel& channel_;
    std::string name_;
    int32_t level_;
    int32_t result_ = 0;
};
