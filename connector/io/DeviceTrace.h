#pragma once

#include "connector/trace/TraceCall.h"

// The device layer's trace channel: through IoTrace, DevInfo lines at the call's level and
// DevError lines at level 2.
extern const TraceChannel kDeviceTrace;
