/*
 * Holds the shared steps of the native-function convention: tracing calls, strict type tests,
 * building script Errors and the one number-to-integer conversion. Tracing and error logging both
 * reach the log through the sink of the context's global object.
 */
#include "scripthost/NativeConvention.h"

#include "scripthost/HostErrorFlag.h"
#include "scripthost/ScopedJSString.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/StringBridge.h"
#include "scripthost/ZJSGlobalObjectPrivate.h"

#include <cmath>
#include <limits>

void TraceScriptCall(JSContextRef context, size_t argumentCount, const JSValueRef arguments[],
                     const char* name) {
    CZJSGlobalObjectPrivate* sink = GetScriptSink(context);
    // Returning here skips all formatting and string conversion when no sink logs.
    if (sink == nullptr || !sink->IsLoggingEnabled()) {
        return;
    }
    plx::CAStr line;
    line.Format("> %s(", name);
    plx::CAStr argument;
    for (size_t i = 0; i < argumentCount; ++i) {
        if (i > 0) {
            line += ",";
        }
        // Only string arguments get quotes, so Left("ab", 2) traces as > Left("ab",2).
        const bool quoted = JSValueGetType(context, arguments[i]) == kJSTypeString;
        if (quoted) {
            line += "\"";
        }
        line += CopyJSValueToAStrPlain(context, arguments[i], argument);
        if (quoted) {
            line += "\"";
        }
    }
    line += ")";
    sink->Log(ScriptMessageLevel::Info, line.c_str());
}

bool CheckArgumentType(JSContextRef context, size_t index, JSValueRef value, JSType expected,
                       plx::CAStr& reason) {
    if (JSValueGetType(context, value) == expected) {
        return true;
    }
    // index is zero-based and the message is one-based, so index 0 gives "Wrong type for argument
    // 1".
    reason.Format("Wrong type for argument %i", static_cast<int>(index + 1));
    return false;
}

JSValueRef ThrowScriptError(JSContextRef context, const char* message) {
    CScopedJSString text(CreateJSStringFromNarrowPlain(message));
    const JSValueRef messageValue = JSValueMakeString(context, text.Get());
    const JSObjectRef error = JSObjectMakeError(context, 1, &messageValue, nullptr);
    // Flagging and logging happen here, so a host-made error is recorded even when the caller has
    // no exception slot to fill.
    SetHostErrorFlag();
    LogScriptError(context, message);
    return error;
}

int32_t TruncateScriptNumber(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    // The limits are tested before the cast because casting an out-of-range double to int32_t is
    // undefined. For example, 3e9 gives 2147483647 and -2.7 truncates to -2.
    if (number <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (number >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(number);
}
