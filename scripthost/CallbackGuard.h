#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <exception>

// Writes "<where>() - <what>" to the script log at level Error, where names the function or class
// whose callback failed. Never throws.
void LogCallbackFailure(JSContextRef context, const char* where, const char* what) noexcept;

// Runs body, the work of an engine callback. No C++ exception may cross the engine's C frames, so
// one that escapes body is logged and the callback gives fallback instead.
template <typename Result, typename Body>
Result GuardScriptCallback(JSContextRef context, const char* where, Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        LogCallbackFailure(context, where, error.what());
    } catch (...) {
        LogCallbackFailure(context, where, "unknown exception");
    }
    return fallback;
}
