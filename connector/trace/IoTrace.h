#pragma once

#include "connector/trace/TraceTypes.h"

// The device layer traces through this hook, so that it has no link-time dependency on the
// trace writer: the module connects the hook to WriteTrace when the library is loaded.
void SetIoTraceHook(TraceFunction hook);

// Passes its arguments unchanged to the hook; does nothing while no hook is set.
void IoTrace(const char* text, int32_t length, bool hexDump, int32_t code, int32_t type, int32_t level);
