/*
 * Waits on one descriptor with poll, a slice at a time, until it is ready, poll fails or the
 * deadline is over.
 */
#include "connector/io/FdWait.h"

#include "connector/io/Deadline.h"

#include <cerrno>
#include <poll.h>

FdWait AwaitFd(int fd, short events, const CDeadline& deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, deadline.NextWaitMs());
        if (ready > 0) {
            return FdWait::Ready;
        }
        // An interrupted poll is retried rather than failed. Without an end, the slices last 100
        // ms until the host is ending.
        if (ready < 0 && errno != EINTR) {
            return FdWait::Failed;
        }
        if (deadline.IsOver()) {
            return FdWait::TimeUp;
        }
    }
}
