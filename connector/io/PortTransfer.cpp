#include "connector/io/PortTransfer.h"

#include "platform/sync/Deadline.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Waits until the fd is ready for `events` (or hung up, which the next read or write reports)
// or the time is up. 0 or an errno value.
int WaitForPort(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, timeoutMs);
        if (ready >= 0) {
            return (entry.revents & POLLNVAL) != 0 ? EBADF : 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

} // namespace

TransferResult ReadPort(int fd, uint8_t* buffer, int32_t capacity, int32_t timeoutMs) {
    const platform::Deadline deadline(timeoutMs);
    TransferResult result;
    while (result.bytes < capacity) {
        const ssize_t got = read(fd, buffer + result.bytes, static_cast<size_t>(capacity - result.bytes));
        if (got > 0) {
            result.bytes += static_cast<int32_t>(got);
            continue;
        }
        if (got == 0) {
            // A tty in raw mode reads end of file only after a hang-up.
            result.error = EIO;
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            result.error = errno;
            break;
        }
        const int waitMs = deadline.RemainingMs();
        if (waitMs == 0) {
            break;
        }
        if ((result.error = WaitForPort(fd, POLLIN, waitMs)) != 0) {
            break;
        }
    }
    return result;
}

TransferResult WritePort(int fd, const uint8_t* bytes, int32_t count, int32_t timeoutMs) {
    const platform::Deadline deadline(timeoutMs);
    TransferResult result;
    while (result.bytes < count) {
        const ssize_t put = write(fd, bytes + result.bytes, static_cast<size_t>(count - result.bytes));
        if (put > 0) {
            result.bytes += static_cast<int32_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put == 0 || errno != EAGAIN) {
            result.error = put == 0 ? EIO : errno;
            break;
        }
        // A write without a time-out ends with the host too: a line held back for good must not
        // hold the host's thread while it ends.
        if (deadline.IsOver()) {
            break;
        }
        if ((result.error = WaitForPort(fd, POLLOUT, deadline.NextWaitMs())) != 0) {
            break;
        }
    }
    return result;
}

int QueuedInput(int fd, int32_t& queued) {
    int bytes = 0;
    if (ioctl(fd, FIONREAD, &bytes) != 0) {
        return errno;
    }
    queued = bytes;
    return 0;
}

bool IsDeviceGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}
