/*
 * Collects libxml2 messages into a caller's string and turns a failure into an error record with
 * its file position and those messages.
 */
#include "foundation/xml/XmlErrorCapture.h"

#include "foundation/strings/AStr.h"
#include "foundation/strings/Utf8Str.h"

#include <cstdarg>

namespace MRBXmlLib {

void CollectXmlError(void* context, const char* format, ...) {
    if (context == nullptr) {
        return;
    }
    plx::CUtf8Str message;
    va_list args;
    va_start(args, format);
    // The message is formatted as UTF-8 text; the CAStr conversion below turns it into the ANSI
    // code page.
    message.FormatV(format, args);
    va_end(args);
    auto& collected = *static_cast<plx::CAStr*>(context);
    collected += "\n";
    collected += plx::CAStr(message);
}

void FillXmlErrorRecord(plx::CErrorInfo& record, int32_t code, const char* message, const char* fileName,
                        int line, int column, const char* collected) {
    plx::CAStr details;
    details.Format("Filename: %s Line: %i Column: %i\nExtra Info: %s\nEND\n",
                   fileName != nullptr ? fileName : "", line, column, collected != nullptr ? collected : "");
    // Reset first so no field of an earlier error survives.
    record.Reset();
    record.Set(code, message, "", details.c_str());
}

} // namespace MRBXmlLib
