#include "app/script/DVJSGlobalObject.h"

#include "app/script/DVJSGlobalObjectPrivate.h"
#include "app/script/ProgramScriptFunctions.h"
#include "app/script/ScriptConstants.h"
#include "foundation/strings/WStr.h"
#include "scripthost/GlobalClass.h"
#include "scripthost/ScriptClasses.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/StringBridge.h"
#include "scripthost/Utf16Escapes.h"

#include <cstring>

namespace {

CDVJSGlobalObjectPrivate* SinkOf(JSContextRef context) {
    return static_cast<CDVJSGlobalObjectPrivate*>(GetScriptSink(context));
}

} // namespace

void CDVJSGlobalObject::Init(std::unique_ptr<CZJSGlobalObjectPrivate> sink) {
    CreateContext(CreateGlobalClass(ProgramStaticValues(), ProgramScriptFunctions()), std::move(sink));
    if (GetContext() != nullptr) {
        RegisterScriptClassConstructors(GetContext());
    }
}

void CDVJSGlobalObject::SetData(const char* text, bool unescape) {
    CDVJSGlobalObjectPrivate* sink = SinkOf(GetContext());
    if (sink == nullptr) {
        return;
    }
    sink->SetData(CScopedJSString(CreateJSStringFromNarrow(text != nullptr ? text : "", unescape)));
    JSGarbageCollect(GetContext());
}

void CDVJSGlobalObject::SetDataRaw(const char* text, bool unescape) {
    CDVJSGlobalObjectPrivate* sink = SinkOf(GetContext());
    if (sink == nullptr) {
        return;
    }
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    plx::CWStr units;
    char16_t* buffer = units.GetBuffer(static_cast<int>(length));
    if (buffer == nullptr && length > 0) {
        return;
    }
    for (size_t i = 0; i < length; ++i) {
        buffer[i] = static_cast<unsigned char>(text[i]);
    }
    units.ReleaseBuffer(static_cast<int>(length));
    if (unescape) {
        UnescapeNulAndBackslash(units);
    }
    sink->SetDataRaw(CScopedJSString(CreateJSStringFromWide(units)));
    JSGarbageCollect(GetContext());
}
