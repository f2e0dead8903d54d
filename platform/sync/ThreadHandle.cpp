#include "platform/sync/ThreadHandle.h"

#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Event.h"
#include "platform/sync/Wait.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

namespace platform {

struct ThreadExitState {
    Event ended{EventReset::Manual};
    std::atomic<uint32_t> exitCode{0};
};

namespace {

// Signals the end from the thread's last thread-local destructor: constructed first in the
// thread, it is destroyed after every other thread-local object.
struct ExitSignal {
    std::shared_ptr<ThreadExitState> state;
    ~ExitSignal() {
        if (state) {
            state->ended.Set();
        }
    }
};

thread_local ExitSignal exitSignal;

} // namespace

std::optional<ThreadHandle> ThreadHandle::Start(std::function<uint32_t()> body) {
    try {
        auto state = std::make_shared<ThreadExitState>();
        std::thread([state, body = std::move(body)] {
            exitSignal.state = state;
            state->exitCode.store(body(), std::memory_order_relaxed);
        }).detach();
        return ThreadHandle(std::move(state));
    } catch (const std::system_error& error) {
        // pthread_create's EAGAIN is a shortage of resources, not the busy device the general
        // map takes it for.
        const int code = error.code().value();
        SetLastError(code == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(code));
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
}

ThreadHandle::ThreadHandle(std::shared_ptr<ThreadExitState> state) : state_(std::move(state)) {}

ThreadHandle::~ThreadHandle() = default;

bool ThreadHandle::HasEnded() const {
    return state_->ended.IsSet();
}

std::optional<uint32_t> ThreadHandle::ExitCode() const {
    if (!HasEnded()) {
        return std::nullopt;
    }
    return state_->exitCode.load(std::memory_order_relaxed);
}

uint32_t ThreadHandle::Wait(uint32_t timeoutMs) {
    return WaitForSingleObject(*this, timeoutMs);
}

int ThreadHandle::PollFd() const {
    return state_->ended.Fd();
}

Waitable::Acquire ThreadHandle::TryAcquire(short revents) {
    return state_->ended.TryAcquire(revents);
}

} // namespace platform
