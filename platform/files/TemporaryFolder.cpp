/*
 * Picks the folder for temporary files, checking only the shared /tmp fallback.
 */
#include "platform/files/TemporaryFolder.h"

#include "platform/files/PrivateFolder.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

std::optional<std::string> TemporaryFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && *tmpdir != '\0') {
        std::string folder(tmpdir);
        if (folder.back() != '/') {
            folder += '/';
        }
        return folder;
    }
    // A $TMPDIR folder is taken as given. The uid keeps users apart: uid 1000 gets
    // /tmp/calvaro-1000.
    const std::string folder = "/tmp/calvaro-" + std::to_string(geteuid());
    if (!EnsurePrivateFolder(folder)) {
        return std::nullopt;
    }
    return folder + "/";
}

} // namespace platform
