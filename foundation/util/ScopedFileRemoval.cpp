/*
 * Unlinks the file when the object is destroyed, using the UTF-8 system path converted once at
 * construction.
 */
#include "foundation/util/ScopedFileRemoval.h"

#include "foundation/util/SystemPath.h"

#include <unistd.h>

namespace plx {

ScopedFileRemoval::ScopedFileRemoval(const CAStr& path) : path_(ToSystemPath(path.c_str())) {}

ScopedFileRemoval::~ScopedFileRemoval() {
    unlink(path_.c_str());
}

} // namespace plx
