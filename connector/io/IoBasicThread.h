#pragma once

#include "platform/com/HResult.h"
#include "platform/sync/ThreadHandle.h"

#include <mutex>
#include <optional>
#include <thread>

// The device layer's worker thread: PreCommand once, Command as long as MayIContinue, PostCommand
// once. The object outlives its threads and runs at most one at a time; a derived class stops it
// (StopThread) in its destructor, before its own members go.
class CIoBasicThread {
public:
    CIoBasicThread() = default;
    virtual ~CIoBasicThread() = default;
    CIoBasicThread(const CIoBasicThread&) = delete;
    CIoBasicThread& operator=(const CIoBasicThread&) = delete;

    // Stops the previous thread, then starts a new one; the error of the start.
    HRESULT StartThread();
    // Clears the run flag, interrupts the thread's wait and waits for its end. On the thread
    // itself (a callback that stops its own watcher) it only clears the flag and lets the thread
    // run out, since waiting there would never end.
    void StopThread();

protected:
    // Slot 0: the run flag.
    virtual bool MayIContinue();
    virtual void PreCommand() = 0;
    virtual void PostCommand() {}
    virtual void Command() = 0;
    // Makes a Command that waits return soon; StopThread calls it once the run flag is clear.
    virtual void Interrupt() {}

    void SetRunning(bool running);

private:
    uint32_t Run();

    std::mutex lock_; // guards running_, thread_ and threadId_
    bool running_ = true;
    std::optional<platform::ThreadHandle> thread_;
    std::thread::id threadId_;
};
