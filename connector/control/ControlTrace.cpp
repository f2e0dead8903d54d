/*
 * Defines the control layer's trace channel, which is bound to WriteTrace.
 */
#include "connector/control/ControlTrace.h"

#include "connector/trace/TraceLog.h"

const TraceChannel kControlTrace{&WriteTrace, eTraceInfo, eTraceError, 1};
