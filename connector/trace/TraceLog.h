#pragma once

#include "connector/trace/TraceTypes.h"

#include <cstdint>
#include <string>

// The connector's process-wide trace log "Varnex.log" in the user's temporary folder.
// Any thread may trace; lines of different threads never interleave. Tracing never fails
// towards its caller: a line that cannot be written is lost silently. The log is private to its
// user, and a name someone else placed at its path is not written through (see OpenPrivateLog).

// Appends one line when the process-wide trace level is at least `level`.
void WriteTrace(const char* text, int32_t length, bool hexDump, int32_t code, int32_t type, int32_t level);

int32_t GetTraceLevel();
// Sets the level without banners; IVarnex::SetDebugLevel goes through ChangeTraceLevel instead.
void SetTraceLevel(int32_t level);

// "(hh:mm:ss.mmm)" of the current local time.
std::string FormatTraceTime();

// The log's path, composed once per process from the temporary folder of the first call.
const std::string& TraceLogPath();
