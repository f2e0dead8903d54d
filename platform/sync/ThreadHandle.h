#pragma once

#include "platform/sync/Waitable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

struct ThreadExitState;

// A thread whose end is waitable (WaitForSingleObject/WaitForMultipleObjects, or poll() on
// PollFd()), like a Windows thread handle. The end is signalled after the body returned and the
// thread's thread-local objects are gone (so mutexes it still held are abandoned by then).
// Destroying the handle detaches: it never joins and never terminates the thread, which runs on.
// A moved-from handle must not be used.
class ThreadHandle : public Waitable {
public:
    // Starts body on a new thread; its result is the exit code. nullopt with the last error set
    // when no thread can be started.
    static std::optional<ThreadHandle> Start(std::function<uint32_t()> body);

    ThreadHandle(ThreadHandle&&) noexcept = default;
    ThreadHandle& operator=(ThreadHandle&&) noexcept = default;
    ~ThreadHandle() override;

    bool HasEnded() const;
    // The body's result once the thread has ended, nullopt before.
    std::optional<uint32_t> ExitCode() const;
    // WaitForSingleObject on the thread's end.
    uint32_t Wait(uint32_t timeoutMs);

    int PollFd() const override;
    Acquire TryAcquire(short revents) override;

private:
    explicit ThreadHandle(std::shared_ptr<ThreadExitState> state);

    std::shared_ptr<ThreadExitState> state_;
};

} // namespace platform
