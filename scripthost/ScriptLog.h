#pragma once

#include "scripthost/ScriptMessageLevel.h"

#include <JavaScriptCore/JavaScript.h>

class CZJSGlobalObjectPrivate;

// The sink of the context's global object, or null when the context has none.
CZJSGlobalObjectPrivate* GetScriptSink(JSContextRef context);

// Writes text (ANSI code page) to the script log of the context when its sink logs. These are the
// only way native functions report operational failures.
void LogScriptMessage(JSContextRef context, ScriptMessageLevel level, const char* text);
void LogScriptError(JSContextRef context, const char* text);
