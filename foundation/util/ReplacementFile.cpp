#include "foundation/util/ReplacementFile.h"

#include "foundation/util/SystemPath.h"
#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace plx {

namespace {

constexpr int kNameAttempts = 100;
constexpr mode_t kDefaultMode = 0666;
// Until it is complete, the file of a replacement is the owner's alone.
constexpr mode_t kPrivateMode = 0600;

std::string RandomSuffix() {
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kCharacters) - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) {
        c = kCharacters[pick(random)];
    }
    return suffix;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Makes a directory entry's change durable; a file system that cannot sync directories loses
// nothing but that guarantee.
void SyncDirectory(const std::string& directory) {
    const platform::UniqueFd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsValid()) {
        fsync(fd.Get());
    }
}

} // namespace

CReplacementFile::CReplacementFile(const char* targetPath) : target_(ToSystemPath(targetPath)) {
    struct stat existing {};
    replacing_ = stat(target_.c_str(), &existing) == 0;
    // Renaming needs only the directory's permission; a file its owner made read-only stays so.
    if (replacing_ && access(target_.c_str(), W_OK) != 0) {
        error_ = errno;
        return;
    }
    mode_ = replacing_ ? (existing.st_mode & 07777) : kDefaultMode;
    for (int attempt = 0; attempt < kNameAttempts && !fd_.IsValid(); ++attempt) {
        temp_ = target_ + "." + RandomSuffix() + ".tmp";
        fd_.Reset(
            open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing_ ? kPrivateMode : mode_));
        if (!fd_.IsValid() && errno != EEXIST) {
            break;
        }
    }
    if (!fd_.IsValid()) {
        error_ = errno;
        return;
    }
    tempPath_ = FromSystemPath(temp_);
}

CReplacementFile::~CReplacementFile() {
    if (fd_.IsValid()) {
        unlink(temp_.c_str());
    }
}

bool CReplacementFile::Fail() {
    error_ = errno;
    fd_.Reset();
    unlink(temp_.c_str());
    return false;
}

bool CReplacementFile::Commit() {
    if (!fd_.IsValid()) {
        return false;
    }
    // The creation mask narrowed the mode; a replaced file keeps exactly the permissions it had.
    const bool modeSet = !replacing_ || fchmod(fd_.Get(), mode_) == 0;
    if (!modeSet || fsync(fd_.Get()) != 0 || rename(temp_.c_str(), target_.c_str()) != 0) {
        return Fail();
    }
    fd_.Reset();
    SyncDirectory(DirectoryOf(target_));
    return true;
}

} // namespace plx
