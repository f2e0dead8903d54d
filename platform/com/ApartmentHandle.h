#pragma once

#include "platform/com/HResult.h"

#include <functional>
#include <memory>

class Apartment;

// A handle on one thread's apartment that any thread may keep and post to: the fire-and-forget way to
// have something run on that thread (an event that must reach the GUI thread without blocking the
// thread that raises it). Copyable; an empty handle refers to no apartment.
class ApartmentHandle {
public:
    ApartmentHandle() = default;

    // The calling thread's apartment; empty before CoInitialize.
    static ApartmentHandle Current();

    bool IsEmpty() const { return !apartment_; }
    // Whether the calling thread is the apartment's own.
    bool IsCurrent() const;

    // Queues `task` to run on the apartment's thread when it next services its calls, and returns at
    // once. RPC_E_DISCONNECTED, with the task dropped, when the apartment has ended (or the handle is
    // empty); a task still queued when it ends is dropped too.
    HRESULT Post(std::function<void()> task) const;

private:
    explicit ApartmentHandle(std::shared_ptr<Apartment> apartment) : apartment_(std::move(apartment)) {}

    std::shared_ptr<Apartment> apartment_;
};
