#pragma once

#include "platform/files/UniqueFd.h"
#include "platform/sync/Waitable.h"

#include <atomic>
#include <cstdint>

namespace platform {

enum class EventReset { Manual, Auto };

// An event over an eventfd, so it can be waited for in one poll() with device fds
// (WaitForMultipleObjects, or poll() on Fd() directly: readable while set).
// Manual reset: stays set until Reset(); every waiter is released.
// Auto reset: a successful wait resets it, so one Set() releases exactly one waiter, and
// several Set()s before a wait count once.
class Event : public Waitable {
public:
    // Throws std::system_error when no eventfd can be created.
    explicit Event(EventReset reset, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Looks without taking it (an auto-reset event stays set).
    bool IsSet() const;

    // WaitForSingleObject on this event.
    uint32_t Wait(uint32_t timeoutMs);

    int Fd() const { return fd_.Get(); }

    int PollFd() const override { return fd_.Get(); }
    Acquire TryAcquire(short revents) override;

private:
    void SynchronizeWithSetters() const;

    EventReset reset_;
    UniqueFd fd_;
    // Counts Set()s. A waiter that saw the eventfd set reads it with acquire ordering, which gives
    // the setter's writes a happens-before edge to it that race detectors can see (poll() alone
    // does not give one).
    mutable std::atomic<uint64_t> setCount_{0};
};

} // namespace platform
