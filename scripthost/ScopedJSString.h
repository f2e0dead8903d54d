#pragma once

#include <JavaScriptCore/JavaScript.h>

// Owns one engine string and releases it.
class CScopedJSString {
public:
    CScopedJSString() = default;
    // Adopts a string that the caller would otherwise have to release.
    explicit CScopedJSString(JSStringRef string) : string_(string) {}
    ~CScopedJSString();
    CScopedJSString(CScopedJSString&& other) noexcept;
    CScopedJSString& operator=(CScopedJSString&& other) noexcept;
    CScopedJSString(const CScopedJSString&) = delete;
    CScopedJSString& operator=(const CScopedJSString&) = delete;

    // An engine string of an ASCII name (property names, constructor names).
    static CScopedJSString FromName(const char* name);

    JSStringRef Get() const { return string_; }
    explicit operator bool() const { return string_ != nullptr; }

private:
    JSStringRef string_ = nullptr;
};
