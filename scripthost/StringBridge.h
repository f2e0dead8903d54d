#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/strings/WStr.h"

#include <JavaScriptCore/JavaScript.h>

// All text between the engine (UTF-16) and the program (narrow text in the ANSI code page) passes
// here. The plain form ends at the first NUL character; the escaped form keeps NUL characters and
// backslashes as backslash-zero and a doubled backslash.

// Every UTF-16 unit of string, NUL characters included.
void CopyJSStringToWide(JSStringRef string, plx::CWStr& out);
// A new engine string of every unit of text. The caller releases it.
JSStringRef CreateJSStringFromWide(const plx::CWStr& text);

// The escaped narrow form of string; returns out's text.
const char* CopyJSStringToAStr(JSStringRef string, plx::CAStr& out);
// The plain narrow form of string, ending at its first NUL; returns out's text.
const char* CopyJSStringToAStrPlain(JSStringRef string, plx::CAStr& out);

// A new engine string of the narrow text; with unescape, backslash-zero and a doubled backslash
// become U+0000 and one backslash. A null text gives no string. The caller releases the string.
JSStringRef CreateJSStringFromNarrow(const char* text, bool unescape);
JSStringRef CreateJSStringFromNarrowPlain(const char* text);

// The string form of value through CopyJSStringToAStr or CopyJSStringToAStrPlain; null for a null
// value (out untouched). A value whose conversion throws gives the empty text.
const char* CopyJSValueToAStr(JSContextRef context, JSValueRef value, plx::CAStr& out);
const char* CopyJSValueToAStrPlain(JSContextRef context, JSValueRef value, plx::CAStr& out);

// An engine string value of the narrow text (plain form), for the results of native functions.
JSValueRef MakeScriptString(JSContextRef context, const char* text);
// An engine string value of UTF-8 text that comes from Linux itself (environment, host name).
JSValueRef MakeScriptStringFromUtf8(JSContextRef context, const char* text);
