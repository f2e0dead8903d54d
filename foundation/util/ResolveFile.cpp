#include "foundation/util/ResolveFile.h"

#include "foundation/util/FileSystem.h"
#include "foundation/util/Path.h"
#include "foundation/util/SystemPath.h"
#include "platform/system/ModulePath.h"

#include <array>

namespace plx {

namespace {

CAStr ProgramDirectory() {
    CAStr program;
    GetModulePath(program);
    return program.IsEmpty() ? CAStr() : GetDirectory(program.c_str());
}

// The directories searched for a file, in their order; those that cannot be had are empty.
std::array<CAStr, 3> SearchDirectories() {
    // Data files ("Dravik.xml") are installed there, so a program started from anywhere finds them.
    const std::optional<std::string> dataFolder = platform::InstalledDataFolder();
    return {GetCurrentDir(), ProgramDirectory(), dataFolder ? FromSystemPath(*dataFolder) : CAStr()};
}

// An absolute path names one file only, so there is nothing to search for.
bool IsAbsolute(const CAStr& path) {
    return !path.IsEmpty() && path.GetAt(0) == '/';
}

} // namespace

bool ResolveFile(CAStr& path, bool bSearch) {
    if (!GetDirectory(path.c_str()).IsEmpty()) {
        if (FileExists(path.c_str())) {
            return true;
        }
        if (!bSearch) {
            return false;
        }
    }
    if (path.IsEmpty() || IsAbsolute(path)) {
        return false;
    }
    for (const CAStr& directory : SearchDirectories()) {
        if (directory.IsEmpty()) {
            continue;
        }
        CAStr candidate = directory + path;
        if (FileExists(candidate.c_str())) {
            path = candidate;
            return true;
        }
    }
    return false;
}

} // namespace plx
