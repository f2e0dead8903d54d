#pragma once

#include "foundation/strings/AStr.h"
#include "scripthost/ZJSGlobalObjectPrivate.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>

// One global script context: its class, its global object and the sink that the scripts talk to.
// Evaluations run one after another in the same context, so definitions stay visible to later ones.
// Error lines are the lines of the evaluated text as its author wrote it, counted from 1.
class CZJSGlobalObject {
public:
    CZJSGlobalObject() = default;
    // Virtual: the application derives its own global object.
    virtual ~CZJSGlobalObject();
    CZJSGlobalObject(const CZJSGlobalObject&) = delete;
    CZJSGlobalObject& operator=(const CZJSGlobalObject&) = delete;

    // Creates the context with the base global class and the script class constructors; the object
    // owns the sink from now on.
    virtual void Init(std::unique_ptr<CZJSGlobalObjectPrivate> sink);

    // Runs script (ANSI code page). True when it ran without an uncaught exception; otherwise
    // errorText is the exception's string form and errorLine its line, or -1 when it has none.
    bool Evaluate(const char* script, int& errorLine, plx::CAStr& errorText);

    // Whether script parses, in a context of its own; errorLine and errorText as for Evaluate.
    static bool CheckSyntax(const char* script, int& errorLine, plx::CAStr& errorText);
    // The text that declares a handler section as the function ____<handlerName>; the section's first
    // line stays the text's first line.
    static plx::CAStr FormatHandlerDeclaration(const char* handlerName, const char* section);
    // The syntax check of a handler section: inside the declaration that runs it, since a handler may
    // return, which the engine refuses at the top level.
    static bool CheckHandlerSyntax(const char* handlerName, const char* section, int& errorLine,
                                   plx::CAStr& errorText);

    // Switches the sink's script log; nothing happens before Init.
    void EnableLogging(bool enable);
    // Writes text to the script log at level Info while the sink logs.
    void Log(const char* text);

protected:
    // The set-up that every global object shares: a context of globalClass (now owned), its global
    // object and the sink as the global object's private data.
    void CreateContext(JSClassRef globalClass, std::unique_ptr<CZJSGlobalObjectPrivate> sink);
    JSGlobalContextRef GetContext() const { return context_; }
    JSObjectRef GetGlobalObject() const { return globalObject_; }

private:
    void Release();

    JSGlobalContextRef context_ = nullptr;
    JSClassRef globalClass_ = nullptr;
    JSObjectRef globalObject_ = nullptr;
    std::unique_ptr<CZJSGlobalObjectPrivate> sink_;
};
