#pragma once

#include "foundation/strings/AStr.h"

#include <string>

namespace plx {

// Removes a temporary file (ANSI path) on every way out of the scope that made it.
class ScopedFileRemoval {
public:
    explicit ScopedFileRemoval(const CAStr& path);
    ~ScopedFileRemoval();
    ScopedFileRemoval(const ScopedFileRemoval&) = delete;
    ScopedFileRemoval& operator=(const ScopedFileRemoval&) = delete;

private:
    std::string path_;
};

} // namespace plx
