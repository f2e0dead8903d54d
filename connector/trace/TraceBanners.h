#pragma once

#include <cstdint>

// The banners that frame a debugging session and a control's life in the trace log
// (all of type Info at level 1).

// IVarnex::SetDebugLevel: a level of 0 or below first writes the "Stop Debugging" banner (seen
// only while tracing was on), then the level changes; a level above 0 then writes the start banner.
void ChangeTraceLevel(int32_t newLevel);

// Written by the constructor of every control instance.
void TraceInstanceCreated();
// Written by a control's final release before it releases its interfaces.
void TraceInstanceClosing();
// Written by a control's final release after it released its interfaces.
void TraceInstanceReleased();
