#pragma once

#include "scripthost/ScriptMessageLevel.h"

// The sink of a script context: everything that scripts and native functions have to say reaches the
// application here. The base sink drops it all; the application derives its own.
class CZJSGlobalObjectPrivate {
public:
    CZJSGlobalObjectPrivate() = default;
    // Virtual: the global object deletes a derived sink through this type.
    virtual ~CZJSGlobalObjectPrivate() = default;
    CZJSGlobalObjectPrivate(const CZJSGlobalObjectPrivate&) = delete;
    CZJSGlobalObjectPrivate& operator=(const CZJSGlobalObjectPrivate&) = delete;

    // The script log: call traces, thrown errors and operational failures. Reached only while
    // logging is enabled. text is in the ANSI code page.
    virtual void Log(ScriptMessageLevel level, const char* text);
    // Messages that a script addresses to the operator, whatever the logging flag.
    virtual void Notify(ScriptMessageLevel level, const char* text);

    void SetLoggingEnabled(bool enabled) { loggingEnabled_ = enabled; }
    bool IsLoggingEnabled() const { return loggingEnabled_; }

private:
    bool loggingEnabled_ = false;
};
