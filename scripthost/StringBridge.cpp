#include "scripthost/StringBridge.h"

#include "foundation/strings/Utf8Str.h"
#include "foundation/strings/WStr.h"
#include "scripthost/ScopedJSString.h"
#include "scripthost/Utf16Escapes.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// JSChar and char16_t are distinct types of the same size, so units cross by copy, not by a cast.
static_assert(sizeof(JSChar) == sizeof(char16_t));

std::u16string UnitsOf(JSStringRef string) {
    const size_t length = JSStringGetLength(string);
    std::u16string units(length, u'\0');
    if (length > 0) {
        std::memcpy(units.data(), JSStringGetCharactersPtr(string), length * sizeof(JSChar));
    }
    return units;
}

JSStringRef CreateJSStringFromWide(const plx::CWStr& text) {
    const size_t length = static_cast<size_t>(text.GetLength());
    std::vector<JSChar> units(length);
    if (length > 0) {
        std::memcpy(units.data(), text.c_str(), length * sizeof(JSChar));
    }
    return JSStringCreateWithCharacters(units.data(), length);
}

using CopyFunction = const char* (*)(JSStringRef, plx::CAStr&);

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

const char* CopyJSStringToAStr(JSStringRef string, plx::CAStr& out) {
    const std::u16string units = UnitsOf(string);
    plx::CWStr escaped;
    EscapeNulAndBackslash(escaped, units.data(), units.size());
    out = escaped;
    return out.c_str();
}

const char* CopyJSStringToAStrPlain(JSStringRef string, plx::CAStr& out) {
    const std::u16string units = UnitsOf(string);
    // The conversion to the ANSI code page ends at the first NUL unit.
    plx::CWStr wide;
    wide.Assign(units.data(), static_cast<int>(units.size()));
    out = wide;
    return out.c_str();
}

JSStringRef CreateJSStringFromNarrow(const char* text, bool unescape) {
    if (text == nullptr) {
        return nullptr;
    }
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
    CScopedJSString string(CreateJSStringFromNarrowPlain(text != nullptr ? text : ""));
    return JSValueMakeString(context, string.Get());
}

JSValueRef MakeScriptStringFromUtf8(JSContextRef context, const char* text) {
    CScopedJSString string(CreateJSStringFromWide(plx::CWStr(plx::CUtf8Str(text))));
    return JSValueMakeString(context, string.Get());
}
