#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <span>

// The program's fourteen script functions, in table order, without the terminating row:
// MessageBox, ActivateWindow, StartApplication, SendKeyStrokes, SetDelayCharacter, SetDelayTime,
// EnableDelayCharacter, WriteToDevice, SetTimer, KillTimer, EnableHotkey, CopyToClipboard,
// GetFromClipboard, InputBox. They work on the view and keyboard of the context's sink
// (CDVJSGlobalObjectPrivate).
std::span<const JSStaticFunction> ProgramScriptFunctions();
