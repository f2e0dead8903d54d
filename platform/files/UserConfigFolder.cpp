/*
 * Builds this program's configuration folder path without touching the file system.
 */
#include "platform/files/UserConfigFolder.h"

#include "platform/files/HomeFolder.h"

#include <cstdlib>

namespace platform {

std::string UserConfigFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored; only one starting with '/' counts.
    std::string base = configHome != nullptr && *configHome == '/' ? configHome : HomeFolder() + "/.config";
    if (base.back() != '/') {
        base += '/';
    }
    return base + "calvaro/";
}

} // namespace platform
