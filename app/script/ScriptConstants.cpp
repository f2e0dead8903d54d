/*
 * Exposes the script constants, the keystroke method and the current packet's text as static
 * values of the program's global class. One getter serves every named constant by searching the
 * tables by name. The keystroke method lives in a program-wide string that SetConstant replaces,
 * and GetData reads the sink found through the context. MakeStaticValues builds the table once,
 * and ProgramStaticValues hands out that same array on each call.
 */
#include "app/script/ScriptConstants.h"

#include "app/script/DVJSGlobalObjectPrivate.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/StringBridge.h"

#include <array>

namespace {

struct NumberConstant {
    const char* name;
    double value;
};

// The last two rows, the encodings, sit at indices 27 and 28, and MakeStaticValues names them by
// position, so any row added above them shifts those indices.
constexpr NumberConstant kNumbers[] = {
    {"CTRL", 11},
    {"ALT", 12},
    {"SHIFT", 10},
    {"STRING", 1},
    {"STRING_MULTI", 2},
    {"LONG", 3},
    {"DOUBLE", 4},
    {"MB_ABORTRETRYIGNORE", 2},
    {"MB_OK", 0},
    {"MB_OKCANCEL", 1},
    {"MB_RETRYCANCEL", 5},
    {"MB_YESNO", 4},
    {"MB_YESNOCANCEL", 3},
    {"MB_ICONEXCLAMATION", 48},
    {"MB_ICONINFORMATION", 64},
    {"MB_ICONQUESTION", 32},
    {"MB_ICONSTOP", 16},
    {"MB_DEFBUTTON1", 0},
    {"MB_DEFBUTTON2", 256},
    {"MB_DEFBUTTON3", 512},
    {"MB_RET_ABORT", 3},
    {"MB_RET_CANCEL", 2},
    {"MB_RET_IGNORE", 5},
    {"MB_RET_NO", 7},
    {"MB_RET_OK", 1},
    {"MB_RET_RETRY", 4},
    {"MB_RET_YES", 6},
    {"ENCODING_DEFAULT", 1},
    {"ENCODING_RAW", 2},
};

constexpr const char* kMethodName = "SendKeyStrokesMethod";

// The keystroke method is checked first because it is not in kNumbers; a name found in neither
// place yields null.
JSValueRef GetConstant(JSContextRef context, JSObjectRef, JSStringRef propertyName, JSValueRef*) {
    if (JSStringIsEqualToUTF8CString(propertyName, kMethodName)) {
        return MakeScriptString(context, SendKeyStrokesMethod().c_str());
    }
    for (const NumberConstant& constant : kNumbers) {
        if (JSStringIsEqualToUTF8CString(propertyName, constant.name)) {
            return JSValueMakeNumber(context, constant.value);
        }
    }
    return nullptr;
}

// Only the keystroke method keeps an assignment; the two encodings read as before.
bool SetConstant(JSContextRef context, JSObjectRef, JSStringRef propertyName, JSValueRef value, JSValueRef*) {
    if (!JSStringIsEqualToUTF8CString(propertyName, kMethodName)) {
        return false;
    }
    plx::CAStr text;
    CopyJSValueToAStrPlain(context, value, text);
    // The string is program-wide, so this assignment reaches every later reader of
    // SendKeyStrokesMethod, whatever its context.
    SendKeyStrokesMethod() = text;
    return true;
}

CDVJSGlobalObjectPrivate* SinkOf(JSContextRef context) {
    // Only the program's global object has these values, and its sink is always the program's.
    return static_cast<CDVJSGlobalObjectPrivate*>(GetScriptSink(context));
}

JSValueRef GetData(JSContextRef context, JSObjectRef, JSStringRef propertyName, JSValueRef*) {
    const CDVJSGlobalObjectPrivate* sink = SinkOf(context);
    if (sink == nullptr) {
        return nullptr;
    }
    // Only DATA and DATARAW are registered with this getter, so any name other than DATA reads the
    // raw text.
    const JSStringRef text =
        JSStringIsEqualToUTF8CString(propertyName, "DATA") ? sink->Data() : sink->DataRaw();
    // A packet with no text still reads as the empty string.
    if (text == nullptr) {
        return MakeScriptString(context, "");
    }
    return JSValueMakeString(context, text);
}

constexpr JSPropertyAttributes kConstant =
    kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete;
constexpr JSPropertyAttributes kAssignable = kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete;

std::array<JSStaticValue, 32> MakeStaticValues() {
    std::array<JSStaticValue, 32> values{};
    size_t row = 0;
    // The table order: the 27 read-only numbers, the keystroke method, the two encodings.
    for (size_t i = 0; i < 27; ++i) {
        values[row++] = {kNumbers[i].name, GetConstant, nullptr, kConstant};
    }
    values[row++] = {kMethodName, GetConstant, SetConstant, kAssignable};
    values[row++] = {kNumbers[27].name, GetConstant, SetConstant, kAssignable};
    values[row++] = {kNumbers[28].name, GetConstant, SetConstant, kAssignable};
    // Values of the class, not properties set per packet: this engine keeps the first value of a
    // read-only property that is set again.
    values[row++] = {"DATA", GetData, nullptr, kConstant};
    values[row++] = {"DATARAW", GetData, nullptr, kConstant};
    return values;
}

} // namespace

std::span<const JSStaticValue> ProgramStaticValues() {
    // Built once, on the first call; the span points into this static array, so it stays valid for
    // the rest of the program's run.
    static const std::array<JSStaticValue, 32> values = MakeStaticValues();
    return values;
}

plx::CAStr& SendKeyStrokesMethod() {
    // A function-local static: it is created holding "1" on first use and is shared by every
    // caller.
    static plx::CAStr method("1");
    return method;
}
