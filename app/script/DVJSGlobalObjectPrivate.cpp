#include "app/script/DVJSGlobalObjectPrivate.h"

#include "app/script/ScriptLogFile.h"
#include "app/script/ScriptView.h"

void CDVJSGlobalObjectPrivate::Log(ScriptMessageLevel level, const char* text) {
    if (IsLoggingEnabled()) {
        WriteScriptLogLine(level, text);
    }
}

void CDVJSGlobalObjectPrivate::Notify(ScriptMessageLevel level, const char* text) {
    switch (level) {
    case ScriptMessageLevel::Info:
        view_.AddProtocolEntry(text, eProtocolScriptInfo);
        break;
    case ScriptMessageLevel::Warning:
        view_.AddProtocolEntry(text, eProtocolScriptWarning);
        break;
    case ScriptMessageLevel::Error:
        view_.AddProtocolEntry(text, eProtocolScriptError);
        break;
    }
}
