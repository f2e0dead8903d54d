#include "platform/files/NewFileMode.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr mode_t kDefaultFileMode = 0666;

} // namespace

mode_t NewFileMode() {
    // The kernel shows the umask without changing it; reading it through umask() would change it
    // for a moment, for every thread of the process.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            return kDefaultFileMode & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    // Kernels before 4.7 do not show it.
    const mode_t mask = umask(0);
    umask(mask);
    return kDefaultFileMode & ~mask;
}

} // namespace platform
