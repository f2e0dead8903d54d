#pragma once

#include "connector/trace/TraceCall.h"

// The control layer's trace channel: through WriteTrace, Info lines at the call's level and Error
// lines at level 1.
extern const TraceChannel kControlTrace;
