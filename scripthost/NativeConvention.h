#pragma once

#include "foundation/strings/AStr.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>

// The convention that every function offered to scripts follows: it traces its call, tests its
// arguments strictly and throws a script Error only for wrong arguments.

// Writes "> name(arg,"string",...)" to the script log at level Info while the context's sink logs.
void TraceScriptCall(JSContextRef context, size_t argumentCount, const JSValueRef arguments[],
                     const char* name);

// True when value has the expected type; otherwise reason becomes "Wrong type for argument %i"
// with index + 1. No conversion happens first: a number given as a string is a wrong type.
bool CheckArgumentType(JSContextRef context, size_t index, JSValueRef value, JSType expected,
                       plx::CAStr& reason);

// An engine Error with the message (ANSI code page), for the exception out-parameter of a native
// function. Sets the host-error flag and writes the message to the script log at level Error.
JSValueRef ThrowScriptError(JSContextRef context, const char* message);

// The one conversion of script numbers to integers: truncation toward zero, NaN gives 0 and values
// beyond the 32-bit range saturate.
int32_t TruncateScriptNumber(double number);
