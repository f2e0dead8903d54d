/*
 * Writes the trace lines of results that several devices share, and gives back the HRESULT that
 * the caller returns.
 */
#include "connector/io/DeviceResults.h"

#include "connector/io/DeviceTrace.h"
#include "connector/trace/TraceCall.h"

#include <string>

HRESULT DeviceNoOp(const char* name, int32_t level) {
    CTraceCall call(kDeviceTrace, name, level);
    call.Detail((std::string(name) + " -- nothing to do").c_str());
    return call.Return(S_OK);
}

HRESULT ReportNoStates(const CTraceCall& call, const char* name, int32_t* stateCount) {
    if (stateCount == nullptr) {
        // These helpers write only the error line. The caller's Return writes the exit line.
        call.Error((std::string(name) + " -- pnCount == NULL").c_str(), E_POINTER);
        return E_POINTER;
    }
    *stateCount = 0;
    return S_OK;
}

HRESULT ReportNotOpen(const CTraceCall& call, const char* text) {
    call.Error(text, E_UNEXPECTED);
    return E_UNEXPECTED;
}
