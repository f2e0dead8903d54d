#include "scripthost/ZJSGlobalObject.h"

#include "scripthost/GlobalClass.h"
#include "scripthost/HostErrorFlag.h"
#include "scripthost/NativeConvention.h"
#include "scripthost/ScopedJSString.h"
#include "scripthost/ScriptClasses.h"
#include "scripthost/ScriptTermination.h"
#include "scripthost/StringBridge.h"

namespace {

// This engine counts the first line of a text as its starting line number, so 1 gives the lines as
// written, for engine errors and for errors thrown by native functions alike.
constexpr int kFirstLine = 1;

void ResetOutcome(int& errorLine, plx::CAStr& errorText) {
    errorLine = -1;
    errorText = "Success.";
}

// The string form of the exception, and its "line" property when it is an object that has one.
void ReadException(JSContextRef context, JSValueRef exception, int& errorLine, plx::CAStr& errorText) {
    CopyJSValueToAStrPlain(context, exception, errorText);
    const JSObjectRef object = JSValueToObject(context, exception, nullptr);
    if (object == nullptr) {
        return;
    }
    const CScopedJSString line = CScopedJSString::FromName("line");
    if (JSObjectHasProperty(context, object, line.Get())) {
        const JSValueRef value = JSObjectGetProperty(context, object, line.Get(), nullptr);
        errorLine = TruncateScriptNumber(JSValueToNumber(context, value, nullptr));
    }
}

} // namespace

CZJSGlobalObject::~CZJSGlobalObject() {
    Release();
}

void CZJSGlobalObject::Init(std::unique_ptr<CZJSGlobalObjectPrivate> sink) {
    CreateContext(CreateGlobalClass(), std::move(sink));
    RegisterScriptClassConstructors(context_);
}

void CZJSGlobalObject::CreateContext(JSClassRef globalClass, std::unique_ptr<CZJSGlobalObjectPrivate> sink) {
    Release();
    globalClass_ = globalClass;
    context_ = JSGlobalContextCreate(globalClass_);
    AllowScriptTermination(context_);
    globalObject_ = JSContextGetGlobalObject(context_);
    sink_ = std::move(sink);
    JSObjectSetPrivate(globalObject_, static_cast<CZJSGlobalObjectPrivate*>(sink_.get()));
}

void CZJSGlobalObject::Release() {
    if (globalObject_ != nullptr) {
        JSObjectSetPrivate(globalObject_, nullptr);
        sink_.reset();
        // Releasing the context frees its whole heap and finalizes every object in it (open files
        // are closed), so no collection follows: a collection must not name a released context.
        JSGlobalContextRelease(context_);
        context_ = nullptr;
        globalObject_ = nullptr;
        ReleaseScriptClasses();
    }
    if (globalClass_ != nullptr) {
        JSClassRelease(globalClass_);
        globalClass_ = nullptr;
    }
}

bool CZJSGlobalObject::Evaluate(const char* script, int& errorLine, plx::CAStr& errorText) {
    ResetOutcome(errorLine, errorText);
    if (script == nullptr) {
        return true;
    }
    if (context_ == nullptr) {
        errorText = "No script context.";
        return false;
    }
    CScopedJSString text(CreateJSStringFromNarrowPlain(script));
    if (!text) {
        return true;
    }
    ClearHostErrorFlag();
    JSValueRef exception = nullptr;
    const JSValueRef result =
        JSEvaluateScript(context_, text.Get(), nullptr, nullptr, kFirstLine, &exception);
    if (result != nullptr) {
        return true;
    }
    ReadException(context_, exception, errorLine, errorText);
    return false;
}

bool CZJSGlobalObject::CheckSyntax(const char* script, int& errorLine, plx::CAStr& errorText) {
    ResetOutcome(errorLine, errorText);
    CScopedJSString text(CreateJSStringFromNarrowPlain(script));
    if (!text) {
        return true;
    }
    // A context of the base class alone: no sink and no script classes are needed to parse.
    const JSClassRef checkClass = CreateGlobalClass();
    const JSGlobalContextRef checkContext = JSGlobalContextCreate(checkClass);
    JSValueRef exception = nullptr;
    const bool parses = JSCheckScriptSyntax(checkContext, text.Get(), nullptr, kFirstLine, &exception);
    if (!parses) {
        ReadException(checkContext, exception, errorLine, errorText);
    }
    JSGlobalContextRelease(checkContext);
    JSClassRelease(checkClass);
    return parses;
}

plx::CAStr CZJSGlobalObject::FormatHandlerDeclaration(const char* handlerName, const char* section) {
    plx::CAStr declaration;
    declaration.Format("function ____%s(){%s\n}", handlerName, section != nullptr ? section : "");
    return declaration;
}

bool CZJSGlobalObject::CheckHandlerSyntax(const char* handlerName, const char* section, int& errorLine,
                                          plx::CAStr& errorText) {
    return CheckSyntax(FormatHandlerDeclaration(handlerName, section).c_str(), errorLine, errorText);
}

void CZJSGlobalObject::EnableLogging(bool enable) {
    if (globalObject_ != nullptr && sink_ != nullptr) {
        sink_->SetLoggingEnabled(enable);
    }
}

void CZJSGlobalObject::Log(const char* text) {
    if (sink_ != nullptr && sink_->IsLoggingEnabled()) {
        sink_->Log(ScriptMessageLevel::Info, text);
    }
}
