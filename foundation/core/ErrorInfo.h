#pragma once

#include "foundation/strings/AStr.h"

#include <cstdint>

namespace plx {

// The record through which the XML and ODBC libraries and the update check report a failure:
// a code (0 for none; Windows error numbers, driver numbers or -1/-2 as the reporting library
// defines), the failure's text and its context (SQL text, connection string, parser report).
class CErrorInfo {
public:
    CErrorInfo() = default;

    void Reset();
    // Each text is assigned as a C string, so a null pointer leaves a null string.
    void Set(int32_t code, const char* message, const char* secondText, const char* details);
    void SetDetails(const char* details);

    int32_t GetCode() const { return code_; }
    // Never a null pointer: an empty text when there is no message.
    const char* GetMessage() const { return message_.c_str(); }
    const CAStr& GetDetails() const { return details_; }

private:
    int32_t code_ = 0;
    CAStr message_;
    CAStr secondText_;
    CAStr details_;
};

} // namespace plx
