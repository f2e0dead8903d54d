#pragma once

#include "platform/sync/Waitable.h"

namespace platform {

// A plain fd (a serial port, a socket, an apartment's wake fd) in a WaitForMultipleObjects
// list; it does not own the fd. Signalled while poll() reports one of the events, or
// POLLHUP/POLLERR; ReadyEvents() says which after a wait returned it.
class FdWaitable : public Waitable {
public:
    explicit FdWaitable(int fd, short events = POLLIN) : fd_(fd), events_(events) {}

    short ReadyEvents() const { return readyEvents_; }

    int PollFd() const override { return fd_; }
    short PollEvents() const override { return events_; }
    Acquire TryAcquire(short revents) override;

private:
    int fd_;
    short events_;
    short readyEvents_ = 0;
};

} // namespace platform
