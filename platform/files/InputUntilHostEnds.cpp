#include "platform/files/InputUntilHostEnds.h"

#include "platform/sync/HostEnding.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSliceMilliseconds = 100;

} // namespace

UniqueFd OpenInputUntilHostEnds(const char* path) {
    // Without O_NONBLOCK, the open of a FIFO waits for a writer with no way out.
    return UniqueFd(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

ssize_t ReadUntilHostEnds(int fd, void* buffer, size_t length) {
    for (;;) {
        // A FIFO that no writer has opened yet reports nothing, not a hang-up, so the wait goes on
        // until one opens it and writes or closes.
        pollfd input{fd, POLLIN, 0};
        const int ready = poll(&input, 1, kSliceMilliseconds);
        if (ready < 0 && errno != EINTR) {
            return -1;
        }
        if (ready > 0) {
            const ssize_t count = read(fd, buffer, length);
            if (count >= 0 || (errno != EAGAIN && errno != EINTR)) {
                return count;
            }
        }
        if (IsHostEnding()) {
            errno = EINTR;
            return -1;
        }
    }
}

} // namespace platform
