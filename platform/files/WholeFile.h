#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The whole content of a file; nullopt with the last error set (ERROR_FILE_NOT_FOUND, 2, when it
// does not exist).
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file's content atomically: writes a temporary file of its own beside the file,
// flushes it to disk and renames it over the file, so a reader sees the old or the new content,
// never a mix, and a crash leaves the old file. A symbolic link stays, and the file it points to
// is replaced. A replaced file keeps its permissions and, as far as the process may, its owner
// and group; a new file gets `newFileMode`. Concurrent callers each replace the file whole and
// the last one's content stays; callers that read, change and write back must hold a lock of
// their own. false with the last error set; the file is then unchanged.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t newFileMode = 0600);

} // namespace platform
