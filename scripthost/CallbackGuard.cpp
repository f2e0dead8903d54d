#include "scripthost/CallbackGuard.h"

#include "foundation/strings/AStr.h"
#include "scripthost/ScriptLog.h"

void LogCallbackFailure(JSContextRef context, const char* where, const char* what) noexcept {
    try {
        plx::CAStr text;
        text.Format("%s() - %s", where, what);
        LogScriptError(context, text.c_str());
    } catch (...) {
        // Nothing more can be reported: the log itself failed.
    }
}
