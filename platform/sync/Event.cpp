/*
 * Backs the event with an eventfd and sends its waits through WaitForSingleObject, which polls the
 * fd and then calls TryAcquire. An auto-reset event is taken by consuming the counter; a manual
 * one is taken only by seeing it set.
 */
#include "platform/sync/Event.h"

#include "platform/sync/EventFd.h"
#include "platform/sync/Wait.h"

namespace platform {

Event::Event(EventReset reset, bool initiallySet) : reset_(reset), fd_(CreateEventFd(initiallySet)) {}

void Event::Set() {
    // Incremented before the fd is signalled, so a waiter's later acquire load synchronizes with
    // this setter.
    setCount_.fetch_add(1, std::memory_order_release);
    SignalEventFd(fd_.Get());
}

void Event::Reset() {
    ConsumeEventFd(fd_.Get());
}

bool Event::IsSet() const {
    const bool set = IsEventFdSignalled(fd_.Get());
    SynchronizeWithSetters();
    return set;
}

void Event::SynchronizeWithSetters() const {
    static_cast<void>(setCount_.load(std::memory_order_acquire));
}

uint32_t Event::Wait(uint32_t timeoutMs) {
    return WaitForSingleObject(*this, timeoutMs);
}

Waitable::Acquire Event::TryAcquire(short) {
    if (reset_ == EventReset::Manual) {
        return IsSet() ? Acquire::Acquired : Acquire::NotReady;
    }
    const bool taken = ConsumeEventFd(fd_.Get());
    SynchronizeWithSetters();
    return taken ? Acquire::Acquired : Acquire::NotReady;
}

} // namespace platform
