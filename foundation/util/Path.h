#pragma once

#include "foundation/strings/AStr.h"

namespace plx {

// The three parts of a split path: the directory with the separator that ends it, the file
// name without its extension, and the extension with its leading dot.
class CSplitPath {
public:
    CAStr directory;
    CAStr name;
    CAStr extension;
};

// Appends "/" unless the text is empty or already ends in a separator ("/" or "\"); returns
// the string.
CAStr& AppendBackslash(CAStr& path);

// Splits a path after dropping a leading "file://" of a "file:///" address. A null path
// leaves out as it was.
void SplitPath(const char* path, CSplitPath& out);

// The directory part of a path, ending in "/", or an empty text when the path has none.
// Always returns true.
bool GetDirectory(const char* path, CAStr& out);
CAStr GetDirectory(const char* path);

} // namespace plx
