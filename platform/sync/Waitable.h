#pragma once

#include <poll.h>

// Something a thread can wait for together with others in one poll(): an event, a mutex, a
// thread's end, a device or socket fd, an apartment's wake fd.
namespace platform {

class Waitable {
public:
    enum class Acquire { NotReady, Acquired, Abandoned };

    virtual ~Waitable() = default;

    virtual int PollFd() const = 0;
    virtual short PollEvents() const { return POLLIN; }

    // True when the object can be taken without its fd being ready (a mutex the calling thread
    // already owns).
    virtual bool ReadyWithoutPoll() const { return false; }

    // Called after poll() reported revents on PollFd(), or when ReadyWithoutPoll(). Takes the
    // object where taking is part of the wait (an auto-reset event is reset, a mutex is owned);
    // NotReady when another thread took it first.
    virtual Acquire TryAcquire(short revents) = 0;
};

} // namespace platform
