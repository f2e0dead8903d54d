#pragma once

#include "app/document/JavaScriptSettings.h"

namespace script_test {

// Scripting on, every section empty.
inline CJavaScriptSettings EmptyScripts() {
    CJavaScriptSettings settings;
    settings.Enabled = 1;
    settings.TraceLevel = 0;
    return settings;
}

// A handler that evaluates each packet as an expression and reports its value (or what it threw),
// so that tests call the script functions through real packets.
inline CJavaScriptSettings EvaluatingScripts() {
    CJavaScriptSettings settings = EmptyScripts();
    settings.OnData = "try { NotifyInfo(String(eval(DATA))); } catch (e) { NotifyError(e.message); }";
    return settings;
}

} // namespace script_test
