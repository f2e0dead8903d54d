#pragma once

#include "platform/com/HResult.h"

#include <cstdint>

class CTraceCall;

// Results that several devices give the same way, traced by the device layer's convention.

// An operation the device has nothing to do for: its entry and exit lines, the detail line
// "<name> -- nothing to do" and S_OK.
HRESULT DeviceNoOp(const char* name, int32_t level);

// A device without line states: sets *stateCount to 0 and gives S_OK, or E_POINTER with the error
// line "<name> -- pnCount == NULL" when the count is null.
HRESULT ReportNoStates(const CTraceCall& call, const char* name, int32_t* stateCount);

// E_UNEXPECTED with the error line `text`, for an operation that needs the connection.
HRESULT ReportNotOpen(const CTraceCall& call, const char* text);
