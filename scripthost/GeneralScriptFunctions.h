#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <span>

// The general script functions that every global class offers, in table order, without the
// terminating row: NotifyInfo, NotifyWarning, NotifyError, Beep, Left, Right, Sleep, GetHostName,
// GetEnvironmentVariable.
std::span<const JSStaticFunction> GeneralScriptFunctions();
