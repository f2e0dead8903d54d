/*
 * Defines the one trace channel shared by every traced call of the device layer.
 */
#include "connector/io/DeviceTrace.h"

#include "connector/trace/IoTrace.h"

const TraceChannel kDeviceTrace{&IoTrace, eTraceDevInfo, eTraceDevError, 2};
