/*
 * Closes the held descriptor, if any, before taking the new one.
 */
#include "platform/files/UniqueFd.h"

#include <unistd.h>

namespace platform {

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = fd;
}

} // namespace platform
