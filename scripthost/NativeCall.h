#pragma once

#include "foundation/strings/AStr.h"
#include "scripthost/CallbackGuard.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>

// What a native function gives back when it cannot do its work: undefined, null, a boolean or a
// number (false, -1 and -2 are the failure results of the script classes).
class CDefaultResult {
public:
    static CDefaultResult Undefined() { return CDefaultResult(Kind::Undefined, 0); }
    static CDefaultResult Null() { return CDefaultResult(Kind::Null, 0); }
    static CDefaultResult Boolean(bool value) { return CDefaultResult(Kind::Boolean, value ? 1 : 0); }
    static CDefaultResult Number(double value) { return CDefaultResult(Kind::Number, value); }

    JSValueRef Make(JSContextRef context) const;

private:
    enum class Kind { Undefined, Null, Boolean, Number };
    CDefaultResult(Kind kind, double value) : kind_(kind), value_(value) {}

    Kind kind_;
    double value_;
};

// One call of a native function, following the convention of every function offered to scripts:
// the call is traced before any test, the argument count and types are tested strictly, a wrong
// call throws "<trace name>() - <reason>" and gives the default result.
//
//     CNativeCall call(context, thisObject, argumentCount, arguments, exception, "Left",
//                      CDefaultResult::Undefined());
//     return call.Run([&] {
//         if (!call.HasArguments(2) || !call.CheckType(0, kJSTypeString)) return call.Fail();
//         ...
//     });
class CNativeCall {
public:
    CNativeCall(JSContextRef context, JSObjectRef thisObject, size_t argumentCount,
                const JSValueRef arguments[], JSValueRef* exception, const char* traceName,
                CDefaultResult defaultResult);
    CNativeCall(const CNativeCall&) = delete;
    CNativeCall& operator=(const CNativeCall&) = delete;

    // Traces the call with its arguments, then runs body.
    template <typename Body>
    JSValueRef Run(Body&& body) {
        return Guard([&] {
            Trace(argumentCount_);
            return body();
        });
    }
    // The same for a function whose arguments must never reach the log (a password).
    template <typename Body>
    JSValueRef RunTracingNameOnly(Body&& body) {
        return Guard([&] {
            Trace(0);
            return body();
        });
    }

    JSContextRef Context() const { return context_; }
    JSObjectRef ThisObject() const { return thisObject_; }
    size_t ArgumentCount() const { return argumentCount_; }
    JSValueRef Argument(size_t index) const { return arguments_[index]; }

    // At least count arguments; surplus arguments are ignored. The reason stays "Wrong number of arguments".
    bool HasArguments(size_t count) const { return argumentCount_ >= count; }
    // Whether the argument at index (which must exist) has the type; else the reason names it.
    bool CheckType(size_t index, JSType expected);
    // The same for an argument that may be missing, which counts as a wrong number of arguments;
    // for functions that test every argument and report the reason of the last failed test.
    bool CheckArgument(size_t index, JSType expected);
    // A reason of the function's own (a text that outlives the call) for the next Fail.
    void SetReason(const char* reason) { reason_ = reason; }
    // Throws the script Error of a wrong call and gives the default result.
    JSValueRef Fail();
    JSValueRef Default() const { return defaultResult_.Make(context_); }

    // The argument at index, which is known to be a number, as an integer (TruncateScriptNumber).
    int32_t IntegerArgument(size_t index) const;
    // The plain narrow form of the argument at index; returns out's text.
    const char* TextArgument(size_t index, plx::CAStr& out) const;

private:
    template <typename Body>
    JSValueRef Guard(Body&& body) {
        const JSValueRef result = GuardScriptCallback<JSValueRef>(context_, traceName_, nullptr, body);
        return result != nullptr ? result : Default();
    }
    void Trace(size_t tracedArguments) const;

    static constexpr const char* kWrongNumberOfArguments = "Wrong number of arguments";

    JSContextRef context_;
    JSObjectRef thisObject_;
    size_t argumentCount_;
    const JSValueRef* arguments_;
    JSValueRef* exception_;
    const char* traceName_;
    CDefaultResult defaultResult_;
    const char* reason_ = kWrongNumberOfArguments;
    plx::CAStr typeReason_;
};
