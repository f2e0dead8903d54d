/*
 * Creates or checks a folder that only the current user can reach, and reports failures through
 * the last error.
 */
#include "platform/files/PrivateFolder.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;

bool IsPrivateFolderOfCurrentUser(const struct stat& status) {
    // A folder owned by another user, or open to group or others in any way, fails even when the
    // current user could use it.
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

bool EnsurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), kOwnerOnly) == 0) {
        // The umask may have taken bits we need.
        if (chmod(path.c_str(), kOwnerOnly) != 0) {
            SetLastErrorFromErrno(errno);
            return false;
        }
    } else if (errno != EEXIST) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    struct stat status {};
    // lstat judges a symbolic link at path as itself; it is no folder, so a link is refused and
    // never followed.
    if (lstat(path.c_str(), &status) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (!IsPrivateFolderOfCurrentUser(status)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

} // namespace platform
