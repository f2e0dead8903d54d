#include "foundation/util/ReplacementFile.h"

#include "foundation/util/SystemPath.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/UniqueFd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plx {

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kTempExtension = ".tmp";
constexpr mode_t kDefaultMode = 0666;
// Until it is complete, the file of a replacement is the owner's alone.
constexpr mode_t kPrivateMode = 0600;

std::string RandomSuffix() {
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kCharacters) - 2);
    std::string suffix(kSuffixLength, ' ');
    for (char& c : suffix) {
        c = kCharacters[pick(random)];
    }
    return suffix;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<name>.XXXXXX.tmp" with six letters or digits: a temporary file of a replacement of name.
bool IsTemporaryFileOf(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + 1 + kSuffixLength + kTempExtension.size() ||
        entry.substr(0, name.size()) != name || entry[name.size()] != '.' ||
        entry.substr(name.size() + 1 + kSuffixLength) != kTempExtension) {
        return false;
    }
    const std::string_view suffix = entry.substr(name.size() + 1, kSuffixLength);
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A replacement holds its temporary file locked until it has been renamed or removed, and the
// lock of a killed process goes with it; so a temporary file whose lock is free was left
// behind. Only the user's own regular files are touched, and only the file that was locked.
void RemoveIfLeftBehind(int directory, const char* entry) {
    const platform::UniqueFd fd(openat(directory, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!fd.IsValid() || fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != geteuid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    struct stat named {};
    if (fstatat(directory, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        unlinkat(directory, entry, 0);
    }
}

// Removes the temporary files that earlier replacements of target left when they were killed.
void RemoveLeftBehindTemporaryFiles(const std::string& target) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(DirectoryOf(target).c_str()), closedir);
    if (!folder) {
        return;
    }
    const std::string name = FileNameOf(target);
    while (const dirent* entry = readdir(folder.get())) {
        if (IsTemporaryFileOf(entry->d_name, name)) {
            RemoveIfLeftBehind(dirfd(folder.get()), entry->d_name);
        }
    }
}

// Locks a new temporary file for as long as the replacement holds it. False when a cleaner that
// found it unlocked in the moment before has removed it already. On a file system without locks
// no cleaner can take one either, and the file is used unlocked.
bool StillPresentOnceLocked(int fd) {
    int locked = 0;
    do {
        locked = flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat status {};
    return locked != 0 || fstat(fd, &status) != 0 || status.st_nlink > 0;
}

} // namespace

CReplacementFile::CReplacementFile(const char* targetPath) {
    // A name that is a symbolic link stays one: the file it points to is what is replaced.
    const std::optional<std::string> target = platform::FollowLinks(ToSystemPath(targetPath));
    if (!target) {
        error_ = errno;
        return;
    }
    target_ = *target;
    replacing_ = stat(target_.c_str(), &replaced_) == 0;
    // Renaming needs only the directory's permission; a file its owner made read-only stays so.
    if (replacing_ && access(target_.c_str(), W_OK) != 0) {
        error_ = errno;
        return;
    }
    const mode_t mode = replacing_ ? (replaced_.st_mode & 07777) : kDefaultMode;
    RemoveLeftBehindTemporaryFiles(target_);
    for (int attempt = 0; attempt < kNameAttempts && !fd_.IsValid(); ++attempt) {
        temp_ = target_ + "." + RandomSuffix() + std::string(kTempExtension);
        fd_.Reset(
            open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing_ ? kPrivateMode : mode));
        if (!fd_.IsValid() && errno != EEXIST) {
            break;
        }
        if (fd_.IsValid() && !StillPresentOnceLocked(fd_.Get())) {
            fd_.Reset();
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
    // Removed while still locked, so no cleaner takes it for a leftover meanwhile.
    unlink(temp_.c_str());
    fd_.Reset();
    return false;
}

bool CReplacementFile::Commit(platform::ExistingName existing) {
    if (!fd_.IsValid()) {
        return false;
    }
    if (replacing_) {
        platform::TakeOwnershipOf(fd_.Get(), replaced_);
    }
    // The creation mask narrowed the mode; a replaced file keeps exactly the permissions it had.
    // Set after the owner, whose change clears the set-user-ID and set-group-ID bits.
    const bool modeSet = !replacing_ || fchmod(fd_.Get(), replaced_.st_mode & 07777) == 0;
    if (!modeSet || fsync(fd_.Get()) != 0) {
        return Fail();
    }
    if (const int error = platform::RenameFile(temp_, target_, existing); error != 0) {
        errno = error;
        return Fail();
    }
    fd_.Reset();
    platform::SyncFolderOf(target_);
    return true;
}

} // namespace plx
