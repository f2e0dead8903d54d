#pragma once

#include <cstdint>

// Line types of the connector's trace log; each selects the eight-character tag of its lines.
enum TraceType : int32_t {
    eTraceError = 0,    // control layer, errors
    eTraceInfo = 1,     // control layer, everything else
    eTraceDevError = 2, // device layer, errors
    eTraceDevInfo = 3,  // device layer, everything else
};

// The signature of WriteTrace, shared by the device layer's hook: text (8-bit, ANSI code page),
// length in bytes (-1: up to the terminating NUL), hex-dump flag, code (normally an HRESULT,
// 0 for none), line type and line level (1 to 5).
using TraceFunction = void (*)(const char* text, int32_t length, bool hexDump, int32_t code, int32_t type,
                               int32_t level);
