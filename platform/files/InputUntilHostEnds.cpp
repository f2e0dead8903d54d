#include "platform/files/InputUntilHostEnds.h"

#include "platform/sync/Deadline.h"
#include "platform/sync/FdWait.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

UniqueFd OpenInputUntilHostEnds(const char* path) {
    // Without O_NONBLOCK, the open of a FIFO waits for a writer with no way out.
    return UniqueFd(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

ssize_t ReadUntilHostEnds(int fd, void* buffer, size_t length) {
    // A FIFO that no writer has opened yet reports nothing, not a hang-up, so the wait goes on
    // until one opens it and writes or closes.
    const Deadline untilHostEnds = Deadline::EndingWithHost(-1);
    for (;;) {
        switch (AwaitFd(fd, POLLIN, untilHostEnds)) {
        case FdWait::Ready: {
            const ssize_t count = read(fd, buffer, length);
            if (count >= 0 || (errno != EAGAIN && errno != EINTR)) {
                return count;
            }
            break;
        }
        case FdWait::TimeUp:
            errno = EINTR;
            return -1;
        case FdWait::Failed:
            return -1;
        }
    }
}

} // namespace platform
