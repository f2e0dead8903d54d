#include "connector/listen/ListenTrace.h"

#include "connector/trace/TraceLog.h"

const TraceChannel kListenTrace{&WriteTrace, eTraceInfo, eTraceError, 1};

void TraceListenError(const char* text, int32_t code) {
    WriteTrace(text, -1, false, code, kListenTrace.errorType, kListenTrace.errorLevel);
}

void TraceListenInfo(const char* text, int32_t code, int32_t level) {
    WriteTrace(text, -1, false, code, kListenTrace.infoType, level);
}
