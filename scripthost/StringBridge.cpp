/*
 * Moves text between engine UTF-16 strings and narrow program text through wide strings. Values
 * are first turned into engine strings, then copied unit by unit and narrowed in the plain or
 * escaped form. The reverse path widens the text, may unescape it, and copies its units into a new
 * engine string.
 */
#include "scripthost/StringBridge.h"

#include "foundation/strings/Utf8Str.h"
#include "foundation/strings/WStr.h"
#include "scripthost/ScopedJSString.h"
#include "scripthost/Utf16Escapes.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// JSChar and char16_t are distinct types of the same size, so units cross by copy, not by a cast.
static_assert(sizeof(JSChar) == sizeof(char16_t));

using CopyFunction = const char* (*)(JSStringRef, plx::CAStr&);

// The exception slot is local, so a value whose string conversion throws never passes that
// exception to the caller.
const char* CopyJSValue(JSContextRef context, JSValueRef value, plx::CAStr& out, CopyFunction copy) {
    if (value == nullptr) {
        return nullptr;
    }
    JSValueRef ignoredException = nullptr;
    CScopedJSString string(JSValueToStringCopy(context, value, &ignoredException));
    if (!string) {
        out = "";
        return out.c_str();
    }
    return copy(string.Get(), out);
}

} // namespace

void CopyJSStringToWide(JSStringRef string, plx::CWStr& out) {
    const size_t length = JSStringGetLength(string);
    // A null buffer is reported as std::bad_alloc, so nothing is written through it.
    char16_t* units = out.GetBuffer(static_cast<int>(length));
    if (units == nullptr) {
        throw std::bad_alloc();
    }
    if (length > 0) {
        std::memcpy(units, JSStringGetCharactersPtr(string), length * sizeof(JSChar));
    }
    out.ReleaseBuffer(static_cast<int>(length));
}

JSStringRef CreateJSStringFromWide(const plx::CWStr& text) {
    const size_t length = static_cast<size_t>(text.GetLength());
    // Units pass through a JSChar vector because the two types differ even though their sizes
    // match. An empty text still makes an empty engine string.
    std::vector<JSChar> units(length);
    if (length > 0) {
        std::memcpy(units.data(), text.c_str(), length * sizeof(JSChar));
    }
    return JSStringCreateWithCharacters(units.data(), length);
}

const char* CopyJSStringToAStr(JSStringRef string, plx::CAStr& out) {
    plx::CWStr units;
    CopyJSStringToWide(string, units);
    plx::CWStr escaped;
    // Escaping works on the wide units with their explicit length, so embedded NUL units survive
    // as backslash-zero before narrowing.
    EscapeNulAndBackslash(escaped, units.c_str(), static_cast<size_t>(units.GetLength()));
    out = escaped;
    return out.c_str();
}

const char* CopyJSStringToAStrPlain(JSStringRef string, plx::CAStr& out) {
    plx::CWStr units;
    CopyJSStringToWide(string, units);
    // The conversion to the ANSI code page ends at the first NUL unit.
    out = units;
    return out.c_str();
}

JSStringRef CreateJSStringFromNarrow(const char* text, bool unescape) {
    if (text == nullptr) {
        return nullptr;
    }
    // Unescaping runs after widening, so backslash-zero becomes a real U+0000 unit that the engine
    // string keeps.
    plx::CWStr wide(text);
    if (unescape) {
        UnescapeNulAndBackslash(wide);
    }
    return CreateJSStringFromWide(wide);
}

JSStringRef CreateJSStringFromNarrowPlain(const char* text) {
    return CreateJSStringFromNarrow(text, false);
}

const char* CopyJSValueToAStr(JSContextRef context, JSValueRef value, plx::CAStr& out) {
    return CopyJSValue(context, value, out, CopyJSStringToAStr);
}

const char* CopyJSValueToAStrPlain(JSContextRef context, JSValueRef value, plx::CAStr& out) {
    return CopyJSValue(context, value, out, CopyJSStringToAStrPlain);
}

JSValueRef MakeScriptString(JSContextRef context, const char* text) {
    // A null text gives an empty script string rather than passing null to the engine.
    CScopedJSString string(CreateJSStringFromNarrowPlain(text != nullptr ? text : ""));
    return JSValueMakeString(context, string.Get());
}

JSValueRef MakeScriptStringFromUtf8(JSContextRef context, const char* text) {
    // The UTF-8 text is decoded to wide form directly and never goes through the ANSI code page,
    // so characters outside that page are kept.
    CScopedJSString string(CreateJSStringFromWide(plx::CWStr(plx::CUtf8Str(text))));
    return JSValueMakeString(context, string.Get());
}
