#pragma once

#include <sys/types.h>

namespace platform {

// The permissions the process's umask gives a new file (0666 less the umask's bits): what a file
// made private while it was written gets when it is handed over to the user.
mode_t NewFileMode();

} // namespace platform
