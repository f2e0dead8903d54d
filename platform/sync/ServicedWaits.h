#pragma once

#include <functional>

namespace platform {

// A long call that the host's thread makes (a connection attempt of up to a minute) with its
// windows alive, the stand-in for a call made from a message-pumping wait. While an object lives on
// a thread, the waits that thread makes that end with the host (Deadline::EndingWithHost) wait in
// short slices and run `service` between them (the host's event loop, without blocking), and the
// host may give them up: the one under way and those still to come end as if their time were up,
// without the service. A wait that the service itself makes is a plain one again. Nested, the inner
// one counts until it goes.
class ServicedWaits {
public:
    explicit ServicedWaits(std::function<void()> service);
    ~ServicedWaits();
    ServicedWaits(const ServicedWaits&) = delete;
    ServicedWaits& operator=(const ServicedWaits&) = delete;

    // From the service, say for the operator who closes the window: the call returns soon after.
    void GiveUp() { givenUp_ = true; }
    bool IsGivenUp() const { return givenUp_; }

private:
    friend bool AreWaitsServiced();
    friend void ServiceWaits();
    friend bool AreWaitsGivenUp();

    std::function<void()> service_;
    bool givenUp_ = false;
    bool servicing_ = false;
    ServicedWaits* outer_;
};

// For the waits themselves, on the calling thread: whether an object is there, runs its service
// (unless it is already running), and whether it has given the waits up.
bool AreWaitsServiced();
void ServiceWaits();
bool AreWaitsGivenUp();

} // namespace platform
