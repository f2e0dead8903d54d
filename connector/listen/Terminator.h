#pragma once

#include "connector/listen/MRBMutex.h"
#include "platform/sync/CriticalSection.h"
#include "platform/sync/Event.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CBasicThread;

// Stops the worker threads of one control's listen mode at once and serialises their deliveries.
//
// A stop takes the delivery mutex first (so no delivery is under way), raises the terminating flag
// and the terminate event (every queue wait, device wait and MayIContinue of the workers ends),
// then waits for each signed-up thread. A worker that does not end within kThreadStopTimeoutMs is
// given up: the stop ends a session, and a worker of an ended session never continues, even
// after the flag is cleared for the next start.
//
// Lock order: the sign-up lock before the delivery mutex.
class CTerminator {
public:
    static constexpr uint32_t kThreadStopTimeoutMs = 10000;

    CTerminator();
    CTerminator(const CTerminator&) = delete;
    CTerminator& operator=(const CTerminator&) = delete;

    // Held while a thread is started and signed up, and through all of TerminateAll.
    platform::CriticalSection& SignUpLock() { return signUpCS_; }
    // Caller holds SignUpLock().
    void SignUp(CBasicThread& thread);

    bool IsTerminating() const { return terminating_.load(); }
    // From the start to the end of TerminateAll, including its wait for the delivery mutex (calls
    // that arrive from handlers run during that wait already).
    bool IsStopping() const { return stopping_.load(); }
    // Grows with every TerminateAll; a worker belongs to the session in which it started.
    uint64_t Session() const { return session_.load(); }
    platform::Event& TerminateEvent() { return terminate_; }

    // Waits for the object or the terminate event, without a time-out: true when the object came first.
    bool WaitForHandle(platform::Waitable& object);
    bool WaitForObject(platform::Waitable& object) { return WaitForHandle(object); }

    // A delivery thread enters before it calls the control and leaves after the call returned.
    // Enter waits up to CMRBMutex::kLockTimeoutMs, but returns at once when a stop begins: false
    // then, and the delivery must be dropped; it is false as well once a stop has begun, so the
    // host never gets an item queued after one a stop dropped. After a time-out it delivers all
    // the same (true).
    bool EnterDelivery(const CBasicThread& deliverer);
    void LeaveDelivery();
    // True while a delivery thread is inside a delivery.
    bool IsDelivering() const { return deliverer_.load() != nullptr; }

    // Stops every signed-up thread (host thread). `fromDelivery`: called by a handler of the delivery
    // in progress, whose thread waits for this very call to return; that thread is then neither
    // waited for nor waited on for the delivery mutex: it ends when the handler returns.
    void TerminateAll(bool fromDelivery = false);

private:
    HRESULT WaitForThreadEnd(CBasicThread& thread);

    platform::Event terminate_{platform::EventReset::Manual};
    std::atomic<bool> terminating_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> session_{1};
    platform::CriticalSection signUpCS_;
    std::vector<CBasicThread*> threads_; // under signUpCS_
    CMRBMutex mutRef_;
    // The thread inside a delivery, set while it holds mutRef_.
    std::atomic<const CBasicThread*> deliverer_{nullptr};
};
