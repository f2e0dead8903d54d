/*
 * Converts file names between the program's ANSI text and the UTF-8 bytes Linux takes; a null path
 * gives an empty string.
 */
#include "foundation/util/SystemPath.h"

#include "platform/text/AnsiText.h"

namespace plx {

std::string ToSystemPath(const char* path) {
    return path == nullptr ? std::string() : platform::AnsiToUtf8(path);
}

CAStr FromSystemPath(const std::string& path) {
    const std::string ansi = platform::Utf8ToAnsi(path);
    return CAStr(ansi.data(), static_cast<int>(ansi.size()));
}

} // namespace plx
