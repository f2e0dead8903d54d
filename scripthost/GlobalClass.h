#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <span>

// Creates the class of a script context's global object: no automatic prototype, the given static
// values, and the general script functions followed by extraFunctions (tables without their
// terminating rows). The caller releases the class.
JSClassRef CreateGlobalClass(std::span<const JSStaticValue> values = {},
                             std::span<const JSStaticFunction> extraFunctions = {});
