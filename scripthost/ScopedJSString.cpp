/*
 * Gives one engine string a single owner. The destructor releases a non-null string, and each move
 * leaves its source null.
 */
#include "scripthost/ScopedJSString.h"

#include <utility>

CScopedJSString::~CScopedJSString() {
    if (string_ != nullptr) {
        JSStringRelease(string_);
    }
}

CScopedJSString::CScopedJSString(CScopedJSString&& other) noexcept
    : string_(std::exchange(other.string_, nullptr)) {}

CScopedJSString& CScopedJSString::operator=(CScopedJSString&& other) noexcept {
    if (this != &other) {
        // The local takes the old string and releases it when it goes out of scope.
        CScopedJSString old(std::move(*this));
        string_ = std::exchange(other.string_, nullptr);
    }
    return *this;
}

CScopedJSString CScopedJSString::FromName(const char* name) {
    return CScopedJSString(JSStringCreateWithUTF8CString(name));
}
