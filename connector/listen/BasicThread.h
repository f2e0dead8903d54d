#pragma once

#include "platform/com/HResult.h"
#include "platform/sync/Event.h"
#include "platform/sync/ThreadHandle.h"

#include <atomic>
#include <cstdint>
#include <optional>

class CTerminator;

// A worker thread of listen mode: PreCommand once, Command as long as MayIContinue, PostCommand
// once. The object outlives its threads and is started again for every start of listen mode; it
// runs at most one thread at a time. Its owner stops it through the terminator and must not
// destroy it before the thread has ended (WaitForEnd).
class CBasicThread {
public:
    explicit CBasicThread(CTerminator& terminator) : terminator_(terminator) {}
    virtual ~CBasicThread() = default;
    CBasicThread(const CBasicThread&) = delete;
    CBasicThread& operator=(const CBasicThread&) = delete;

    // Starts a thread and signs it up with the terminator. 0x800700AA while the previous thread of
    // this object is still running (a worker that a stop gave up on), or the error of the start.
    HRESULT StartThread();
    // Waits (running the host thread's inbound calls) until PreCommand has finished: its result, or
    // 0x800705B4 when it did not finish within timeoutMs.
    HRESULT WaitUntilStarted(uint32_t timeoutMs);
    // Waits, running the calling thread's inbound calls, until the thread has ended.
    void WaitForEnd();

    bool IsRunning() const { return running_.load(); }
    void SetRunning(bool running) { running_.store(running); }
    // Running, no stop under way, and the session in which this thread started is still current.
    bool MayIContinue() const;

    // The current thread's end, or null when none was started.
    platform::Waitable* ThreadEnd();

protected:
    CTerminator& Terminator() const { return terminator_; }

    virtual HRESULT PreCommand() = 0;
    virtual void Command() = 0;
    virtual void PostCommand() {}

private:
    uint32_t Run();

    CTerminator& terminator_;
    std::atomic<bool> running_{true};
    std::atomic<uint64_t> session_{0};
    std::optional<platform::ThreadHandle> thread_; // host thread, under the terminator's sign-up lock
    platform::Event started_{platform::EventReset::Manual};
    std::atomic<HRESULT> startResult_{S_OK};
};
