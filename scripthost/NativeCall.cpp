/*
 * Implements the native-call helper. Run guards and traces the body, and the check methods store a
 * reason. Fail formats "<trace name>() - <reason>", throws it through ThrowScriptError and returns
 * the default result.
 */
#include "scripthost/NativeCall.h"

#include "scripthost/NativeConvention.h"
#include "scripthost/StringBridge.h"

// Boolean stores 1 or 0 in value_, so any nonzero value is true here. Undefined falls out of the
// switch to the shared return.
JSValueRef CDefaultResult::Make(JSContextRef context) const {
    switch (kind_) {
    case Kind::Null:
        return JSValueMakeNull(context);
    case Kind::Boolean:
        return JSValueMakeBoolean(context, value_ != 0);
    case Kind::Number:
        return JSValueMakeNumber(context, value_);
    case Kind::Undefined:
        break;
    }
    return JSValueMakeUndefined(context);
}

CNativeCall::CNativeCall(JSContextRef context, JSObjectRef thisObject, size_t argumentCount,
                         const JSValueRef arguments[], JSValueRef* exception, const char* traceName,
                         CDefaultResult defaultResult)
    : context_(context), thisObject_(thisObject), argumentCount_(argumentCount), arguments_(arguments),
      exception_(exception), traceName_(traceName), defaultResult_(defaultResult) {}

bool CNativeCall::CheckType(size_t index, JSType expected) {
    if (CheckArgumentType(context_, index, arguments_[index], expected, typeReason_)) {
        return true;
    }
    // reason_ points into typeReason_, so the reason stays valid until the next failed type test
    // on this call rewrites it.
    reason_ = typeReason_.c_str();
    return false;
}

bool CNativeCall::CheckArgument(size_t index, JSType expected) {
    // A missing argument keeps the count reason: CheckArgument(2, ...) with two arguments gives
    // "Wrong number of arguments".
    if (index >= argumentCount_) {
        reason_ = kWrongNumberOfArguments;
        return false;
    }
    return CheckType(index, expected);
}

JSValueRef CNativeCall::Fail() {
    plx::CAStr message;
    message.Format("%s() - %s", traceName_, reason_);
    const JSValueRef error = ThrowScriptError(context_, message.c_str());
    // With a null out-parameter the error is still built, flagged and logged, but it is not handed
    // to the engine.
    if (exception_ != nullptr) {
        *exception_ = error;
    }
    return Default();
}

int32_t CNativeCall::IntegerArgument(size_t index) const {
    return TruncateScriptNumber(JSValueToNumber(context_, arguments_[index], nullptr));
}

const char* CNativeCall::TextArgument(size_t index, plx::CAStr& out) const {
    return CopyJSValueToAStrPlain(context_, arguments_[index], out);
}

void CNativeCall::Trace(size_t tracedArguments) const {
    TraceScriptCall(context_, tracedArguments, arguments_, traceName_);
}
