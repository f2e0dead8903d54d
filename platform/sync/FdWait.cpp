/*
 * Polls one fd, or nothing, in the slices a Deadline hands out. BetweenSlices runs after each
 * slice that ended without readiness, and the loop stops once IsOver; a poll cut short by a signal
 * counts as an empty slice.
 */
#include "platform/sync/FdWait.h"

#include "platform/sync/Deadline.h"

#include <cerrno>
#include <poll.h>

namespace platform {

FdWait AwaitFd(int fd, short events, const Deadline& deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, deadline.NextWaitMs());
        if (ready > 0) {
            return FdWait::Ready;
        }
        if (ready < 0 && errno != EINTR) {
            return FdWait::Failed;
        }
        deadline.BetweenSlices();
        if (deadline.IsOver()) {
            return FdWait::TimeUp;
        }
    }
}

void AwaitDeadline(const Deadline& deadline) {
    while (!deadline.IsOver()) {
        poll(nullptr, 0, deadline.NextWaitMs());
        deadline.BetweenSlices();
    }
}

} // namespace platform
