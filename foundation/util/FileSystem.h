#pragma once

#include "foundation/strings/AStr.h"

namespace plx {

// The current directory with a trailing "/". False (and an empty text) when it cannot be read.
bool GetCurrentDir(CAStr& out);
CAStr GetCurrentDir();

// The full path of the running program; returns its length, 0 on failure.
int GetModulePath(CAStr& out);

// Whether a file or directory exists at the path.
bool FileExists(const char* path);

// The user's temporary folder with a trailing "/". False (and an empty text) when there is none.
bool GetTempDir(CAStr& out);

// Creates a new, empty file with a unique name "<directory><prefix>XXXXXX" and returns its path.
// False (and an empty text) when it cannot be created.
bool MakeTempFileName(const char* directory, const char* prefix, CAStr& out);

} // namespace plx
