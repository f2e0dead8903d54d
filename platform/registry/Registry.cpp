/*
 * Implements the file-backed registry. Every read loads and parses the whole file afresh through
 * Load and walks the tree with FindExistingKey, taking no lock. Every change goes through Update:
 * it resolves links to the real file, takes an exclusive flock on a lock file beside it, reloads
 * the file under that lock, and lets the caller's lambda edit the tree. It then writes the tree
 * back by atomic replacement. Failures come back as false or nullopt with the last error set,
 * through Fail where this code picks the error.
 */
#include "platform/registry/Registry.h"

#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/UserConfigFolder.h"
#include "platform/files/WholeFile.h"
#include "platform/registry/RegistryText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>

namespace platform {
namespace {

// Sets the last error and returns false, so a failing branch can be written as return Fail(...) or
// as the right side of ||.
bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

// Holds an exclusive flock on the registry's lock file for one transaction.
UniqueFd LockExclusively(const std::string& lockPath) {
    UniqueFd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    // flock can be interrupted by a signal: EINTR retries, and any other error closes the
    // descriptor, which ends the loop with an invalid lock.
    while (lock.IsValid() && flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            lock.Reset();
        }
    }
    if (!lock.IsValid()) {
        SetLastErrorFromErrno(errno);
    }
    return lock;
}

bool EnsureParentFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(FolderOf(path), error);
    // create_directories reports no error when the folder already exists, so only a real failure
    // reaches Fail.
    return !error || Fail(ErrorFromErrno(error.value()));
}

// The key at path below root (RegistryKey or const RegistryKey), or nullptr with the last error set.
template <typename Key>
Key* FindExistingKey(Key& root, std::string_view path) {
    // Checking the form first separates a malformed path (87) from a well-formed one that is
    // absent (2); "" is valid and finds root itself.
    if (!RegistryKey::IsValidPath(path)) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Key* found = root.FindKey(path);
    if (found == nullptr) {
        Fail(ERROR_FILE_NOT_FOUND);
    }
    return found;
}

// The registry in `file`; a missing file is an empty registry.
std::optional<RegistryKey> Load(const std::string& file) {
    const auto text = ReadWholeFile(file);
    // A read failure other than a missing file, such as a permission error, keeps ReadWholeFile's
    // last error and gives nullopt.
    if (!text) {
        return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional<RegistryKey>(RegistryKey())
                                                      : std::nullopt;
    }
    // An empty file is taken as an empty registry, not as a bad one, so it is never reported as
    // ERROR_BADDB.
    if (text->empty()) {
        return RegistryKey();
    }
    auto root = ParseRegistry(*text);
    if (!root) {
        SetLastError(ERROR_BADDB);
    }
    return root;
}

} // namespace

std::string RegistryPath() {
    const char* overridden = std::getenv("DRAVIK_REGISTRY");
    // An empty DRAVIK_REGISTRY counts as unset.
    return overridden != nullptr && *overridden != '\0' ? overridden : UserConfigFolder() + "registry";
}

Registry::Registry(std::string path) : path_(std::move(path)) {}

std::optional<RegistryKey> Registry::Read() const {
    return Load(path_);
}

std::optional<RegistryValue> Registry::GetValue(std::string_view key, std::string_view name) const {
    const auto root = Load(path_);
    const RegistryKey* found = root ? FindExistingKey(*root, key) : nullptr;
    const RegistryValue* value = found != nullptr ? found->FindValue(name) : nullptr;
    // A key found without the value is ERROR_FILE_NOT_FOUND; when the key is missing or the file
    // cannot be loaded, FindExistingKey or Load has already set the error.
    if (found != nullptr && value == nullptr) {
        Fail(ERROR_FILE_NOT_FOUND);
    }
    return value != nullptr ? std::optional<RegistryValue>(*value) : std::nullopt;
}

std::optional<std::string> Registry::GetString(std::string_view key, std::string_view name) const {
    auto value = GetValue(key, name);
    // A stored value of the other type is ERROR_INVALID_DATATYPE, not a missing value.
    if (value && !std::holds_alternative<std::string>(*value)) {
        Fail(ERROR_INVALID_DATATYPE);
        return std::nullopt;
    }
    return value ? std::optional<std::string>(std::get<std::string>(std::move(*value))) : std::nullopt;
}

std::optional<uint32_t> Registry::GetDword(std::string_view key, std::string_view name) const {
    const auto value = GetValue(key, name);
    if (value && !std::holds_alternative<uint32_t>(*value)) {
        Fail(ERROR_INVALID_DATATYPE);
        return std::nullopt;
    }
    return value ? std::optional<uint32_t>(std::get<uint32_t>(*value)) : std::nullopt;
}

bool Registry::KeyExists(std::string_view key) const {
    const auto root = Load(path_);
    return root && FindExistingKey(*root, key) != nullptr;
}

std::optional<std::vector<std::string>> Registry::EnumerateSubkeys(std::string_view key) const {
    const auto root = Load(path_);
    const RegistryKey* found = root ? FindExistingKey(*root, key) : nullptr;
    return found != nullptr ? std::optional(found->SubkeyNames()) : std::nullopt;
}

std::optional<std::vector<std::string>> Registry::EnumerateValues(std::string_view key) const {
    const auto root = Load(path_);
    const RegistryKey* found = root ? FindExistingKey(*root, key) : nullptr;
    return found != nullptr ? std::optional(found->ValueNames()) : std::nullopt;
}

bool Registry::SetString(std::string_view key, std::string_view name, std::string_view value) {
    return Update([&](RegistryKey& root) {
        // The path is checked before root.CreateKey, which creates keys along whatever path it is
        // given.
        if (!RegistryKey::IsValidPath(key)) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        root.CreateKey(key).SetValue(name, std::string(value));
        return true;
    });
}

bool Registry::SetDword(std::string_view key, std::string_view name, uint32_t value) {
    return Update([&](RegistryKey& root) {
        if (!RegistryKey::IsValidPath(key)) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        root.CreateKey(key).SetValue(name, value);
        return true;
    });
}

bool Registry::CreateKey(std::string_view key) {
    return Update([&](RegistryKey& root) {
        if (!RegistryKey::IsValidPath(key)) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        root.CreateKey(key);
        return true;
    });
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
    return Update([&](RegistryKey& root) {
        RegistryKey* found = FindExistingKey(root, key);
        // A missing key and a missing value both give ERROR_FILE_NOT_FOUND, and the lambda's false
        // leaves the file unwritten.
        return found != nullptr && (found->DeleteValue(name) || Fail(ERROR_FILE_NOT_FOUND));
    });
}

bool Registry::DeleteTree(std::string_view key) {
    return Update([&](RegistryKey& root) {
        if (key.empty()) {
            return Fail(ERROR_INVALID_PARAMETER); // the root itself cannot go
        }
        // FindExistingKey sets the error for a bad or missing path before DeleteKey runs.
        return FindExistingKey(root, key) != nullptr && root.DeleteKey(key);
    });
}

bool Registry::Update(const std::function<bool(RegistryKey& root)>& change) {
    // A first write may name a folder that does not exist yet, so it is created before the path is
    // resolved and locked.
    if (!EnsureParentFolder(path_)) {
        return false;
    }
    // A registry named by a link is the file the link points to: its lock goes beside that file,
    // so that changes through every name of it wait for each other, and the change is read from
    // and written to the one file the lock stands for.
    const std::optional<std::string> file = FollowLinks(path_);
    if (!file) {
        return Fail(ErrorFromErrno(errno));
    }
    const UniqueFd lock = LockExclusively(*file + ".lock");
    if (!lock.IsValid()) {
        return false;
    }
    // The file is loaded only once the lock is held, so the change applies to the latest written
    // state; a bad file (ERROR_BADDB) or a false from change stops before anything is written.
    auto root = Load(*file);
    return root && change(*root) && ReplaceFileAtomically(*file, FormatRegistry(*root));
}

} // namespace platform
