#pragma once

#include <cstdint>

// Listen mode traces through the control layer's channel.

// An error line (type 0, level 1).
void TraceListenError(const char* text, int32_t code);
// An info line at `level`.
void TraceListenInfo(const char* text, int32_t code, int32_t level);
