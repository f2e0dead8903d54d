#pragma once

#include "scripthost/ScopedJSString.h"
#include "scripthost/ZJSGlobalObjectPrivate.h"

#include <utility>

class CKeyboard;
class IScriptView;

// The sink of the acquisition's script engine: notifications become protocol lines of the script
// types, the log goes to the program's script log file. It also holds what the program's script
// functions work with: the view, its keyboard, and the current packet as DATA and DATARAW.
class CDVJSGlobalObjectPrivate : public CZJSGlobalObjectPrivate {
public:
    CDVJSGlobalObjectPrivate(IScriptView& view, CKeyboard& keyboard) : view_(view), keyboard_(keyboard) {}

    void Log(ScriptMessageLevel level, const char* text) override;
    void Notify(ScriptMessageLevel level, const char* text) override;

    IScriptView& View() const { return view_; }
    CKeyboard& Keyboard() const { return keyboard_; }

    // The strings that DATA and DATARAW read; the sink owns them.
    JSStringRef Data() const { return data_.Get(); }
    JSStringRef DataRaw() const { return dataRaw_.Get(); }
    void SetData(CScopedJSString data) { data_ = std::move(data); }
    void SetDataRaw(CScopedJSString dataRaw) { dataRaw_ = std::move(dataRaw); }

private:
    IScriptView& view_;
    CKeyboard& keyboard_;
    CScopedJSString data_;
    CScopedJSString dataRaw_;
};
