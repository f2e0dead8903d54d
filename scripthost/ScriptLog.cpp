/*
 * Finds the log sink as the private data of the context's global object, and writes to it only
 * while its logging is enabled.
 */
#include "scripthost/ScriptLog.h"

#include "scripthost/ZJSGlobalObjectPrivate.h"

CZJSGlobalObjectPrivate* GetScriptSink(JSContextRef context) {
    // A global object made without private data gives null here.
    return static_cast<CZJSGlobalObjectPrivate*>(JSObjectGetPrivate(JSContextGetGlobalObject(context)));
}

void LogScriptMessage(JSContextRef context, ScriptMessageLevel level, const char* text) {
    CZJSGlobalObjectPrivate* sink = GetScriptSink(context);
    if (sink != nullptr && sink->IsLoggingEnabled()) {
        sink->Log(level, text);
    }
}

void LogScriptError(JSContextRef context, const char* text) {
    LogScriptMessage(context, ScriptMessageLevel::Error, text);
}
