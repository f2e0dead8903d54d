#pragma once

#include "foundation/strings/AStr.h"

#include <string>

namespace plx {

// The program holds file names as ANSI text; Linux takes them as UTF-8 bytes. The foundation's
// file functions convert here, through the platform's one boundary conversion.
std::string ToSystemPath(const char* path);
CAStr FromSystemPath(const std::string& path);

} // namespace plx
