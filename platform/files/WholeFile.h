#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole content of a file; nullopt with the last error set (ERROR_FILE_NOT_FOUND, 2, when it
// does not exist).
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file's content atomically: writes "<path>.tmp" (mode 0600), flushes it to disk
// and renames it over path, so a reader sees the old or the new content, never a mix, and a
// crash leaves the old file. Concurrent callers for one path must hold a lock of their own.
// false with the last error set; the file is then unchanged.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

} // namespace platform
