/*
 * Builds the Windows-style mutex from a shared state whose eventfd is signalled while unowned:
 * taking it consumes the counter under the state's lock, and the last release signals it again.
 * The owner is recorded as the address of that thread's thread-local OwnedMutexes list. The list's
 * destructor, run at thread end, marks each still-owned state abandoned and signals it, so the
 * next TryAcquire returns Abandoned.
 */
#include "platform/sync/Mutex.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/EventFd.h"
#include "platform/sync/Wait.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

class OwnedMutexes;

// The eventfd is signalled while nobody owns the mutex; taking it is consuming the counter.
struct MutexState {
    std::mutex lock;
    // Signalled at creation, so the first TryAcquire consumes it.
    UniqueFd fd = CreateEventFd(true);
    const OwnedMutexes* owner = nullptr;
    uint32_t recursion = 0;
    bool abandoned = false;
};

// The mutexes a thread owns, so that its end abandons them and wakes their waiters. Only the
// owning thread touches its list.
class OwnedMutexes {
public:
    OwnedMutexes() = default;
    OwnedMutexes(const OwnedMutexes&) = delete;
    OwnedMutexes& operator=(const OwnedMutexes&) = delete;
    ~OwnedMutexes() {
        for (const auto& weak : owned_) {
            // A Mutex already destroyed leaves an expired pointer, which is skipped.
            if (const auto state = weak.lock()) {
                Abandon(*state);
            }
        }
    }

    void Add(const std::shared_ptr<MutexState>& state) { owned_.push_back(state); }
    void Remove(const MutexState* state) {
        std::erase_if(owned_, [state](const auto& weak) { return weak.lock().get() == state; });
    }

private:
    void Abandon(MutexState& state) const {
        const std::scoped_lock guard(state.lock);
        // Owner is checked again under the lock; only a state this thread still owns is abandoned.
        if (state.owner == this) {
            state.owner = nullptr;
            state.recursion = 0;
            state.abandoned = true;
            SignalEventFd(state.fd.Get());
        }
    }

    std::vector<std::weak_ptr<MutexState>> owned_;
};

namespace {

thread_local OwnedMutexes ownedByThisThread;

} // namespace

Mutex::Mutex() : state_(std::make_shared<MutexState>()) {}

Mutex::~Mutex() = default;

uint32_t Mutex::Lock(uint32_t timeoutMs) {
    return WaitForSingleObject(*this, timeoutMs);
}

bool Mutex::Release() {
    const std::scoped_lock guard(state_->lock);
    if (state_->owner != &ownedByThisThread) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    // Locked twice, then released twice: recursion goes 2, 1, 0, and only the last release drops
    // ownership and signals the fd.
    if (--state_->recursion == 0) {
        state_->owner = nullptr;
        ownedByThisThread.Remove(state_.get());
        SignalEventFd(state_->fd.Get());
    }
    return true;
}

int Mutex::PollFd() const {
    return state_->fd.Get();
}

bool Mutex::ReadyWithoutPoll() const {
    const std::scoped_lock guard(state_->lock);
    // An owner locking again must not wait on the fd, which stays consumed while it owns the
    // mutex.
    return state_->owner == &ownedByThisThread;
}

Waitable::Acquire Mutex::TryAcquire(short) {
    const std::scoped_lock guard(state_->lock);
    if (state_->owner == &ownedByThisThread) {
        ++state_->recursion;
        return Acquire::Acquired;
    }
    // Only one reader gets the counter; other woken waiters get NotReady and poll again.
    if (!ConsumeEventFd(state_->fd.Get())) {
        return Acquire::NotReady;
    }
    state_->owner = &ownedByThisThread;
    state_->recursion = 1;
    ownedByThisThread.Add(state_);
    if (state_->abandoned) {
        state_->abandoned = false;
        return Acquire::Abandoned;
    }
    return Acquire::Acquired;
}

} // namespace platform
