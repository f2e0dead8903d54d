#pragma once

#include "platform/sync/Waitable.h"

#include <cstdint>
#include <memory>

namespace platform {

struct MutexState;

// A mutex with Windows semantics, waitable in one poll() with other objects:
// - Lock waits at most timeoutMs and tells a time-out from success;
// - the owner may lock again and must release as often;
// - only the owner can release: a thread that does not own it gets false and ERROR_NOT_OWNER
//   (288), so an Unlock after a failed Lock cannot break mutual exclusion;
// - when the owner thread ends without releasing, the next Lock gets it with WAIT_ABANDONED_0.
// Created not owned.
class Mutex : public Waitable {
public:
    // Throws std::system_error when no eventfd can be created.
    Mutex();
    ~Mutex() override;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // WaitForSingleObject on this mutex: WAIT_OBJECT_0, WAIT_ABANDONED_0 (owned now too),
    // WAIT_TIMEOUT or WAIT_FAILED.
    uint32_t Lock(uint32_t timeoutMs);

    // ReleaseMutex.
    bool Release();

    int PollFd() const override;
    bool ReadyWithoutPoll() const override;
    Acquire TryAcquire(short revents) override;

private:
    std::shared_ptr<MutexState> state_;
};

} // namespace platform
