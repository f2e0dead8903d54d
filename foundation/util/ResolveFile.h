#pragma once

#include "foundation/strings/AStr.h"

namespace plx {

// Finds a file. A path with a directory part that exists is taken as it is; a bare name (or,
// with bSearch, a path that does not exist) is looked for in the current directory, then in
// the program's own directory, then in the installed data directory, and on success replaced
// by the full path found. Returns whether a file was found; the path is left unchanged when
// none was.
bool ResolveFile(CAStr& path, bool bSearch);

} // namespace plx
