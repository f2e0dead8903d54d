#include "foundation/util/Path.h"

#include <cstring>

namespace plx {

namespace {

// "file:///home/x" names the absolute path "/home/x": the third slash belongs to the path.
constexpr char kFileUrlPrefix[] = "file:///";
constexpr int kFileUrlPrefixLength = 8;
constexpr int kFileUrlSchemeLength = 7;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

const char* SkipFileUrl(const char* path) {
    return std::strncmp(path, kFileUrlPrefix, kFileUrlPrefixLength) == 0 ? path + kFileUrlSchemeLength : path;
}

} // namespace

CAStr& AppendBackslash(CAStr& path) {
    if (!path.IsEmpty() && !IsSeparator(path.GetAt(path.GetLength() - 1))) {
        path.AppendChar('/');
    }
    return path;
}

void SplitPath(const char* path, CSplitPath& out) {
    if (path == nullptr) {
        return;
    }
    path = SkipFileUrl(path);
    // Only "/" is searched, and the dot only within the name, so "/home/x/a.tar.gz" gives
    // "/home/x/", "a.tar" and ".gz", and a dot in a directory name is no extension.
    const char* lastSlash = std::strrchr(path, '/');
    const char* name = lastSlash == nullptr ? path : lastSlash + 1;
    const char* dot = std::strrchr(name, '.');
    const char* nameEnd = dot == nullptr ? name + std::strlen(name) : dot;
    out.directory.Assign(path, static_cast<int>(name - path));
    out.name.Assign(name, static_cast<int>(nameEnd - name));
    out.extension = nameEnd;
}

bool GetDirectory(const char* path, CAStr& out) {
    CSplitPath parts;
    SplitPath(path, parts);
    out = parts.directory;
    AppendBackslash(out);
    // A path without "/" has an empty directory, which AppendBackslash leaves empty.
    return true;
}

CAStr GetDirectory(const char* path) {
    CAStr directory;
    GetDirectory(path, directory);
    return directory;
}

} // namespace plx
