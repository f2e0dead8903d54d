#pragma once

#include "platform/registry/RegistryKey.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The registry file of this user: $DRAVIK_REGISTRY when set, else UserConfigFolder() + "registry".
std::string RegistryPath();

// The stand-in for the registry: a tree of keys with string and 32-bit values in one file
// (RegistryText.h has its form), shared by every process of the user. Keys are paths like
// "CLSID\{...}\InprocServer32" (RegistryKey.h); the value named "" is the key's default value.
//
// Every call reads the file afresh, so other processes' changes are seen at once. Every change
// is one transaction: under an exclusive flock on "<file>.lock" the file is read, changed,
// written to a temporary file beside it and renamed over it, so readers (who take no lock) see the
// old or the new file and never a partial one, and concurrent writers lose nothing. A path that is
// a symbolic link names the file it points to: that file is written, its lock is beside it, and
// the link stays.
//
// Failures return nullopt or false with the last error set: ERROR_FILE_NOT_FOUND (2) for a
// missing key or value, ERROR_INVALID_PARAMETER (87) for a bad key path, ERROR_BADDB (1009) when
// the file is not a registry file (it is then left exactly as it is, never rewritten), errno's
// error for a failing file operation. A missing file is an empty registry.
class Registry {
public:
    explicit Registry(std::string path = RegistryPath());

    const std::string& Path() const { return path_; }

    std::optional<std::string> GetString(std::string_view key, std::string_view name) const;
    // ERROR_INVALID_DATATYPE (1804) when the value is a string.
    std::optional<uint32_t> GetDword(std::string_view key, std::string_view name) const;
    std::optional<RegistryValue> GetValue(std::string_view key, std::string_view name) const;
    bool KeyExists(std::string_view key) const;
    // Names in order, without case.
    std::optional<std::vector<std::string>> EnumerateSubkeys(std::string_view key) const;
    std::optional<std::vector<std::string>> EnumerateValues(std::string_view key) const;
    // The whole tree, for several reads of one state.
    std::optional<RegistryKey> Read() const;

    // The Set functions create the key as needed.
    bool SetString(std::string_view key, std::string_view name, std::string_view value);
    bool SetDword(std::string_view key, std::string_view name, uint32_t value);
    bool CreateKey(std::string_view key);
    bool DeleteValue(std::string_view key, std::string_view name);
    // Deletes the key with everything below it.
    bool DeleteTree(std::string_view key);

    // Several changes in one transaction: change edits the root and returns true to write it,
    // or false (having set the last error) to leave the file alone.
    bool Update(const std::function<bool(RegistryKey& root)>& change);

private:
    std::string path_;
};

} // namespace platform
