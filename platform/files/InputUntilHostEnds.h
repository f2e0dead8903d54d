#pragma once

#include "platform/files/UniqueFd.h"

#include <cstddef>
#include <sys/types.h>

namespace platform {

// A file read to its end that may be a FIFO or a device, whose writer may take its time or never
// come. The open does not wait for a writer, and each read waits for input in short slices and
// gives up once the host is ending, so that a termination signal ends the program all the same.
// A regular file opens and reads as with open(2) and read(2).

// open(2)'s result, for reading.
UniqueFd OpenInputUntilHostEnds(const char* path);
// read(2)'s result; -1 with errno EINTR once the host is ending while no input came.
ssize_t ReadUntilHostEnds(int fd, void* buffer, size_t length);

} // namespace platform
