/*
 * dladdr names the module that contains an address, realpath makes that name absolute with links
 * resolved, and the folder is that path cut after its last slash. The data folder is found from
 * the /proc/self/exe link instead.
 */
#include "platform/system/ModulePath.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>

namespace platform {

std::optional<std::string> ModulePathOf(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return std::nullopt;
    }
    // realpath with a null buffer allocates its result, which the unique_ptr frees with std::free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(info.dli_fname, nullptr), &std::free);
    if (!resolved) {
        SetLastErrorFromErrno(errno);
        return std::nullopt;
    }
    return std::string(resolved.get());
}

std::optional<std::string> ModuleFolderOf(const void* address) {
    auto path = ModulePathOf(address);
    if (path) {
        // A resolved path is absolute, so rfind finds a slash: /usr/lib/x.so becomes /usr/lib/.
        path->erase(path->rfind('/') + 1);
    }
    return path;
}

std::optional<std::string> InstalledDataFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        SetLastErrorFromErrno(error.value());
        return std::nullopt;
    }
    // lexically_normal folds the '..', turning /opt/x/bin/prog into a folder under /opt/x/share;
    // the empty last element keeps the trailing slash.
    return (program.parent_path() / ".." / "share" / "dravik" / "").lexically_normal().string();
}

} // namespace platform
