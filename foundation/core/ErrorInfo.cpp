/*
 * Fills and clears the error record. Set replaces all four fields at once, so no text of an
 * earlier failure survives it; SetDetails changes only the context and keeps the code.
 */
#include "foundation/core/ErrorInfo.h"

namespace plx {

void CErrorInfo::Reset() {
    code_ = 0;
    message_.Empty(false);
    secondText_.Empty(false);
    details_.Empty(false);
}

void CErrorInfo::Set(int32_t code, const char* message, const char* secondText, const char* details) {
    code_ = code;
    message_ = message;
    secondText_ = secondText;
    details_ = details;
}

void CErrorInfo::SetDetails(const char* details) {
    details_ = details;
}

} // namespace plx
