#include "foundation/util/ResolveFile.h"

#include "foundation/util/FileSystem.h"
#include "foundation/util/Path.h"

#include <array>

// Data files ("Dravik.xml") are installed here, so a program started from anywhere finds them;
// the build passes the install prefix in.
#ifndef DRAVIK_DATA_DIR
#error "DRAVIK_DATA_DIR must name the installed data directory"
#endif

namespace plx {

namespace {

CAStr ProgramDirectory() {
    CAStr program;
    GetModulePath(program);
    return program.IsEmpty() ? CAStr() : GetDirectory(program.c_str());
}

// The directories searched for a file, in their order; those that cannot be had are empty.
std::array<CAStr, 3> SearchDirectories() {
    CAStr dataDirectory(DRAVIK_DATA_DIR);
    AppendBackslash(dataDirectory);
    return {GetCurrentDir(), ProgramDirectory(), dataDirectory};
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
