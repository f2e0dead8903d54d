/*
 * Reads a whole file in chunks and replaces a file through a temporary file, a rename and syncs.
 * Both report failures through the last error.
 */
#include "platform/files/WholeFile.h"

#include "platform/errors/LastError.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool FailWithErrno() {
    SetLastErrorFromErrno(errno);
    return false;
}

// A short write loops on the rest; an interrupted one removes nothing and tries again.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0 && errno != EINTR) {
            return false;
        }
        content.remove_prefix(written > 0 ? static_cast<size_t>(written) : 0);
    }
    return true;
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsValid()) {
        FailWithErrno();
        return std::nullopt;
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(fd.Get(), buffer, sizeof buffer);
        if (count == 0) {
            return content;
        }
        if (count < 0 && errno != EINTR) {
            FailWithErrno();
            return std::nullopt;
        }
        // An interrupted read appends nothing and reads again.
        content.append(buffer, static_cast<size_t>(std::max<ssize_t>(count, 0)));
    }
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t newFileMode) {
    // The link is resolved first so that the rename replaces the file it points to rather than the
    // link.
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) {
        return FailWithErrno();
    }
    struct stat replaced {};
    // Any stat failure, not just a missing file, is handled as a new file and gets newFileMode.
    const bool replacing = stat(target->c_str(), &replaced) == 0;
    std::string temporary = *target + ".XXXXXX";
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and is atomic.
    UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.IsValid()) {
        return FailWithErrno();
    }
    if (replacing) {
        TakeOwnershipOf(fd.Get(), replaced);
    }
    // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
    const mode_t mode = replacing ? replaced.st_mode & 07777 : newFileMode;
    // The fsync comes before the rename, so the name never points at data still unwritten. errno
    // is saved because unlink may overwrite it.
    if (fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), content) || fsync(fd.Get()) != 0 ||
        close(fd.Release()) != 0 || rename(temporary.c_str(), target->c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        SetLastErrorFromErrno(error);
        return false;
    }
    // Syncing the folder makes the new name itself durable.
    SyncFolderOf(*target);
    return true;
}

} // namespace platform
