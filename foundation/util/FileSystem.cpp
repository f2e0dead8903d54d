/*
 * Answers file system questions with std::filesystem and POSIX calls, converting paths between the
 * program's form and the system's with ToSystemPath and FromSystemPath. Each getter first empties
 * its output, so a failure leaves an empty text, and directories get a trailing separator from
 * AppendBackslash.
 */
#include "foundation/util/FileSystem.h"

#include "foundation/util/Path.h"
#include "foundation/util/SystemPath.h"
#include "platform/files/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace plx {

bool GetCurrentDir(CAStr& out) {
    out.Empty();
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        return false;
    }
    out = FromSystemPath(current.string());
    AppendBackslash(out);
    return !out.IsEmpty();
}

CAStr GetCurrentDir() {
    CAStr directory;
    GetCurrentDir(directory);
    return directory;
}

int GetModulePath(CAStr& out) {
    out.Empty();
    std::error_code error;
    // The Linux proc link to the running executable; on failure out stays empty and the length
    // returned is 0.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        out = FromSystemPath(program.string());
    }
    return out.GetLength();
}

bool FileExists(const char* path) {
    return path != nullptr && access(ToSystemPath(path).c_str(), F_OK) == 0;
}

bool GetTempDir(CAStr& out) {
    out.Empty();
    const std::optional<std::string> folder = platform::TemporaryFolder();
    if (!folder || folder->empty()) {
        return false;
    }
    out = FromSystemPath(*folder);
    AppendBackslash(out);
    return !out.IsEmpty();
}

bool MakeTempFileName(const char* directory, const char* prefix, CAStr& out) {
    out.Empty();
    CAStr pattern(directory);
    AppendBackslash(pattern);
    pattern += prefix;
    pattern += "XXXXXX";
    std::string name = ToSystemPath(pattern.c_str());
    // mkstemp replaces the trailing XXXXXX of the writable copy with six characters and creates
    // the file exclusively; it is closed at once and stays on disk, empty.
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    close(fd);
    out = FromSystemPath(name);
    return true;
}

} // namespace plx
