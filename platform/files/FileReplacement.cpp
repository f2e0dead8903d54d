#include "platform/files/FileReplacement.h"

#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

// A link and then the removal of the old name: the link fails when the new name is taken.
int LinkAndUnlink(const std::string& from, const std::string& to) {
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    // The data have their new name; an old name that stays is only a second one.
    unlink(from.c_str());
    return 0;
}

} // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::optional<std::string> FollowLinks(const std::string& path) {
    std::string current = path;
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target);
        if (length < 0) {
            // No link (EINVAL) or no file at all: this name is the file's.
            if (errno == EINVAL || errno == ENOENT) {
                return current;
            }
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) == sizeof target) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        const std::string next(target, static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : FolderOf(current) + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

void TakeOwnershipOf(int fd, const struct stat& replaced) {
    struct stat created {};
    if (fstat(fd, &created) != 0 ||
        (created.st_uid == replaced.st_uid && created.st_gid == replaced.st_gid)) {
        return;
    }
    // Without privilege the owner cannot change, and a change of both fails as a whole: the
    // group alone is what a member of it may still give.
    if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
        fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    }
}

int RenameFile(const std::string& from, const std::string& to, ExistingName existing) {
    if (existing == ExistingName::Replace) {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // A file system that cannot rename without replacing can still refuse a taken name.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        return LinkAndUnlink(from, to);
    }
    return errno;
}

void SyncFolderOf(const std::string& path) {
    const UniqueFd fd(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsValid()) {
        fsync(fd.Get());
    }
}

} // namespace platform
