#include "scripthost/GeneralScriptFunctions.h"

#include "foundation/strings/AStr.h"
#include "foundation/strings/Utf8Str.h"
#include "platform/errors/LastError.h"
#include "platform/errors/SystemMessage.h"
#include "scripthost/NativeCall.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/ScriptTermination.h"
#include "scripthost/StringBridge.h"
#include "scripthost/SystemBell.h"
#include "scripthost/ZJSGlobalObjectPrivate.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace {

JSValueRef Notify(const CNativeCall& call, ScriptMessageLevel level) {
    CZJSGlobalObjectPrivate* sink = GetScriptSink(call.Context());
    if (sink != nullptr) {
        plx::CAStr text;
        sink->Notify(level, call.TextArgument(0, text));
    }
    return JSValueMakeUndefined(call.Context());
}

JSValueRef NotifyAtLevel(JSContextRef context, JSObjectRef thisObject, size_t argumentCount,
                         const JSValueRef arguments[], JSValueRef* exception, const char* name,
                         ScriptMessageLevel level) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, name,
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(1)) {
            return call.Fail();
        }
        return Notify(call, level);
    });
}

JSValueRef NotifyInfo(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                      const JSValueRef arguments[], JSValueRef* exception) {
    return NotifyAtLevel(context, thisObject, argumentCount, arguments, exception, "NotifyInfo",
                         ScriptMessageLevel::Info);
}

JSValueRef NotifyWarning(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                         const JSValueRef arguments[], JSValueRef* exception) {
    return NotifyAtLevel(context, thisObject, argumentCount, arguments, exception, "NotifyWarning",
                         ScriptMessageLevel::Warning);
}

JSValueRef NotifyError(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                       const JSValueRef arguments[], JSValueRef* exception) {
    return NotifyAtLevel(context, thisObject, argumentCount, arguments, exception, "NotifyError",
                         ScriptMessageLevel::Error);
}

// The system's text for an error number, as the system message table gives it.
plx::CAStr SystemErrorText(uint32_t error) {
    const std::string_view text = platform::SystemMessageText(error).value_or("");
    return plx::CAStr(text.data(), static_cast<int>(text.size()));
}

JSValueRef Beep(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "Beep",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(2) || !call.CheckType(0, kJSTypeNumber) || !call.CheckType(1, kJSTypeNumber)) {
            return call.Fail();
        }
        platform::SetLastError(0);
        if (!SoundSystemBell(call.IntegerArgument(0), call.IntegerArgument(1))) {
            LogScriptMessage(context, ScriptMessageLevel::Error,
                             SystemErrorText(platform::GetLastError()).c_str());
        }
        return JSValueMakeUndefined(context);
    });
}

// Left and Right count bytes of the text in the ANSI code page.
using Slice = plx::CAStr (plx::CAStr::*)(int) const;

JSValueRef SliceText(JSContextRef context, JSObjectRef thisObject, size_t argumentCount,
                     const JSValueRef arguments[], JSValueRef* exception, const char* name, Slice slice) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, name,
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(2) || !call.CheckType(0, kJSTypeString) || !call.CheckType(1, kJSTypeNumber)) {
            return call.Fail();
        }
        const int count = call.IntegerArgument(1);
        if (count <= 0) {
            return MakeScriptString(context, "");
        }
        plx::CAStr text;
        call.TextArgument(0, text);
        if (count < text.GetLength()) {
            return MakeScriptString(context, (text.*slice)(count).c_str());
        }
        return call.Argument(0);
    });
}

JSValueRef Left(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                const JSValueRef arguments[], JSValueRef* exception) {
    return SliceText(context, thisObject, argumentCount, arguments, exception, "Left", &plx::CAStr::Left);
}

JSValueRef Right(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                 const JSValueRef arguments[], JSValueRef* exception) {
    return SliceText(context, thisObject, argumentCount, arguments, exception, "Right", &plx::CAStr::Right);
}

JSValueRef Sleep(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                 const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "Sleep",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeNumber)) {
            return call.Fail();
        }
        // A negative time returns at once; the largest time is the 32-bit maximum, so no value
        // blocks the program without end. An ending program does not wait for the rest.
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(std::max(0, call.IntegerArgument(0)));
        constexpr auto kSlice = std::chrono::milliseconds(50);
        for (auto now = std::chrono::steady_clock::now(); now < end && !IsScriptTerminationRequested();
             now = std::chrono::steady_clock::now()) {
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kSlice));
        }
        return JSValueMakeUndefined(context);
    });
}

JSValueRef GetHostName(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                       const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "GetHostName",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        std::array<char, 128> name{};
        if (gethostname(name.data(), name.size() - 1) != 0) {
            return MakeScriptString(context, "");
        }
        return MakeScriptStringFromUtf8(context, name.data());
    });
}

JSValueRef GetEnvironmentVariable(JSContextRef context, JSObjectRef, JSObjectRef thisObject,
                                  size_t argumentCount, const JSValueRef arguments[], JSValueRef* exception) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, "GetEnvironmentVariable",
                     CDefaultResult::Undefined());
    return call.Run([&] {
        if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
            return call.Fail();
        }
        plx::CAStr name;
        call.TextArgument(0, name);
        // The environment of Linux holds UTF-8.
        const char* value = std::getenv(plx::CUtf8Str(name).c_str());
        if (value == nullptr) {
            return JSValueMakeUndefined(context);
        }
        return MakeScriptStringFromUtf8(context, value);
    });
}

constexpr JSPropertyAttributes kNoAttributes = kJSPropertyAttributeNone;

constexpr std::array<JSStaticFunction, 9> kGeneralScriptFunctions{{
    {"NotifyInfo", NotifyInfo, kNoAttributes},
    {"NotifyWarning", NotifyWarning, kNoAttributes},
    {"NotifyError", NotifyError, kNoAttributes},
    {"Beep", Beep, kNoAttributes},
    {"Left", Left, kNoAttributes},
    {"Right", Right, kNoAttributes},
    {"Sleep", Sleep, kNoAttributes},
    {"GetHostName", GetHostName, kNoAttributes},
    {"GetEnvironmentVariable", GetEnvironmentVariable, kNoAttributes},
}};

} // namespace

std::span<const JSStaticFunction> GeneralScriptFunctions() {
    return kGeneralScriptFunctions;
}
