#pragma once

#include "foundation/core/ErrorInfo.h"

#include <cstdint>

namespace MRBXmlLib {

// libxml2's generic error handler while a load or save runs: appends "\n" and the formatted
// message, converted to the ANSI code page, to the collecting CAStr given as the context. A null
// context is ignored.
void CollectXmlError(void* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Resets the record and fills it with a failure of the XML library: the code, the message and
// the details "Filename: %s Line: %i Column: %i\nExtra Info: %s\nEND\n".
void FillXmlErrorRecord(plx::CErrorInfo& record, int32_t code, const char* message, const char* fileName,
                        int line, int column, const char* collected);

} // namespace MRBXmlLib
