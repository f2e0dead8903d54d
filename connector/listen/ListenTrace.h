#pragma once

#include "connector/trace/TraceCall.h"

// The control layer's trace channel, which listen mode writes to: Info lines at the call's level,
// Error lines at level 1.
extern const TraceChannel kListenTrace;

// An error line of the control layer (type 0, level 1).
void TraceListenError(const char* text, int32_t code);
// An info line of the control layer at `level`.
void TraceListenInfo(const char* text, int32_t code, int32_t level);
