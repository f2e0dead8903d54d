#include "platform/files/PrivateLogFile.h"

#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;

void ReportRefusal(const std::string& path, const char* reason) {
    // Never destroyed: threads that write logs until their library's exit handler has stopped them
    // report here after the process's static objects have gone.
    struct Reported {
        std::mutex lock;
        std::set<std::string> paths;
    };
    static Reported& reported = *new Reported;
    const std::scoped_lock guard(reported.lock);
    if (reported.paths.insert(path).second) {
        std::fprintf(stderr, "%s: the log \"%s\" is not written: %s\n", program_invocation_short_name,
                     path.c_str(), reason);
    }
}

// Why an opened log must not be written, or null when it may.
const char* RefusalOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) {
        return "it is not a regular file";
    }
    if (status.st_uid != geteuid()) {
        return "it belongs to another user";
    }
    // No name at all (0) is a log removed since it was opened, as a line written just before the
    // removal would be: no one else's name.
    if (status.st_nlink > 1) {
        return "it is a hard link";
    }
    return nullptr;
}

} // namespace

UniqueFile OpenPrivateLog(const std::string& path) {
    // Non-blocking, so that a FIFO placed at the name cannot hold the writer in open().
    UniqueFd fd(open(path.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                     kOwnerReadWrite));
    if (!fd.IsValid()) {
        if (errno == ELOOP) {
            ReportRefusal(path, "it is a symbolic link");
        } else if (errno == ENXIO) {
            ReportRefusal(path, "it is not a regular file");
        }
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd.Get(), &status) != 0) {
        return nullptr;
    }
    if (const char* refusal = RefusalOf(status)) {
        ReportRefusal(path, refusal);
        return nullptr;
    }
    if ((status.st_mode & ALLPERMS) != kOwnerReadWrite && fchmod(fd.Get(), kOwnerReadWrite) != 0) {
        return nullptr;
    }
    if (fcntl(fd.Get(), F_SETFL, O_APPEND) != 0) {
        return nullptr;
    }
    UniqueFile file(fdopen(fd.Get(), "a"));
    if (file) {
        fd.Release();
    }
    return file;
}

} // namespace platform
