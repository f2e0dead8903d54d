/*
 * Sends listen-mode traces through the control trace channel, with errors at its error type and
 * level.
 */
#include "connector/listen/ListenTrace.h"

#include "connector/control/ControlTrace.h"

void TraceListenError(const char* text, int32_t code) {
    kControlTrace.write(text, -1, false, code, kControlTrace.errorType, kControlTrace.errorLevel);
}

void TraceListenInfo(const char* text, int32_t code, int32_t level) {
    kControlTrace.write(text, -1, false, code, kControlTrace.infoType, level);
}
