#pragma once

namespace platform {

class Deadline;

// How a wait for an fd (a socket, a pipe) to become ready ended.
enum class FdWait {
    Ready,  // ready, or hung up or in error, which the next call on it reports
    TimeUp, // the deadline is over (for one that the host's end cuts short, also once it is ending)
    Failed, // the wait itself failed: errno tells why
};

// Waits until `fd` is ready for `events` (poll's), in the slices of `deadline`, so that a deadline
// the host's end cuts short ends the wait once the host is ending (or has given up the waits of a
// ServicedWaits, whose service runs between the slices).
FdWait AwaitFd(int fd, short events, const Deadline& deadline);

// Waits until `deadline` is over, in its slices: a pause that a deadline the host's end cuts short
// ends once the host is ending. Paced by the clock, so that a signal that interrupts a slice
// shortens nothing.
void AwaitDeadline(const Deadline& deadline);

} // namespace platform
