#pragma once

#include "platform/com/ComPtr.h"
#include "platform/sync/Event.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

// One thread's single-threaded apartment: the queue of calls other threads send it and the wake
// event (an eventfd) that tells the thread to run them. It also holds the objects exported from it
// (marshalled to other threads or registered in the interface table), so that every reference on
// them is taken and dropped on their own thread. Shared by the thread and by whoever holds a handle,
// proxy or marshal packet for it; it outlives its thread as an ended apartment that refuses calls.
class Apartment {
public:
    // Work for the owner thread. Cancel runs instead of Run, also on the owner thread, for work still
    // queued when the apartment ends.
    class InboundCall {
    public:
        virtual ~InboundCall() = default;
        virtual void Run() = 0;
        virtual void Cancel() = 0;
    };

    // Made on its owner thread.
    Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    bool IsOwnerThread() const { return std::this_thread::get_id() == owner_; }

    // Queues the call and wakes the owner; false, with the call dropped, once the apartment ended.
    bool Post(std::unique_ptr<InboundCall> call);
    // Posts a task that is simply dropped if the apartment ends first.
    bool PostTask(std::function<void()> task);
    using Clock = std::chrono::steady_clock;

    // Whether the owner thread may run the next queued call now (null: always). Asked before each
    // call, since a call may change the answer.
    using MayRun = bool (*)();
    // Owner thread: runs queued calls one at a time until the queue is empty (a call may pump this
    // queue again), `mayRun` says no, or, after a call, `until` has passed; returns how many ran.
    size_t RunPending(Clock::time_point until = Clock::time_point::max(), MayRun mayRun = nullptr);
    bool HasPending() const;
    // Owner thread, after running calls: runs those that follow within a short spin (a burst of
    // calls from a busy caller) before the thread goes back to sleep, until `until` has passed or
    // `mayRun` says no; returns how many ran.
    size_t RunFollowingCalls(Clock::time_point until = Clock::time_point::max(), MayRun mayRun = nullptr);
    // Set when a call is queued into an empty queue; polled by waits and main loops.
    platform::Event& WakeEvent() { return wake_; }

    // Owner thread: refuses new calls, cancels the queued ones and releases every exported object.
    void End();
    bool HasEnded() const;

    // Owner thread: exported objects by id (never 0; Export gives 0 once the apartment ended).
    uint64_t Export(ComPtr<IUnknown> object);
    ComPtr<IUnknown> Exported(uint64_t id) const;
    void Unexport(uint64_t id);

private:
    std::unique_ptr<InboundCall> PopCall();

    const std::thread::id owner_;
    platform::Event wake_;
    mutable std::mutex lock_; // guards queue_ and ended_
    std::deque<std::unique_ptr<InboundCall>> queue_;
    bool ended_ = false;
    std::atomic<bool> queued_{false}; // !queue_.empty(), readable without the lock
    // Touched on the owner thread only.
    std::unordered_map<uint64_t, ComPtr<IUnknown>> exports_;
    uint64_t lastExport_ = 0;
};
