/*
 * Runs the worker thread's life cycle. StartThread launches Run on a new thread; Run records its
 * id, calls PreCommand once, repeats Command while the run flag stays set, and ends with
 * PostCommand. StopThread clears the flag, interrupts the thread and joins it. One mutex guards
 * the flag, the handle and the id.
 */
#include "connector/io/IoBasicThread.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/WaitResult.h"

HRESULT CIoBasicThread::StartThread() {
    StopThread();
    std::scoped_lock lock(lock_);
    running_ = true;
    thread_ = platform::ThreadHandle::Start([this] { return Run(); });
    if (!thread_) {
        return platform::HRESULT_FROM_WIN32(platform::GetLastError());
    }
    return S_OK;
}

void CIoBasicThread::StopThread() {
    std::optional<platform::ThreadHandle> thread;
    {
        std::scoped_lock lock(lock_);
        if (!thread_) {
            return;
        }
        running_ = false;
        if (threadId_ == std::this_thread::get_id()) {
            // Dropping the handle detaches the thread, which ends after its current Command.
            thread_.reset();
            return;
        }
        // The handle is moved out so that the join below runs without lock_, which the thread
        // still needs in MayIContinue and at the end of Run.
        thread = std::move(thread_);
        thread_.reset();
    }
    Interrupt();
    thread->Wait(platform::INFINITE);
    std::scoped_lock lock(lock_);
    // Once the thread has ended, the flag is set back to its starting value.
    running_ = true;
}

bool CIoBasicThread::MayIContinue() {
    std::scoped_lock lock(lock_);
    return running_;
}

void CIoBasicThread::SetRunning(bool running) {
    std::scoped_lock lock(lock_);
    running_ = running;
}

uint32_t CIoBasicThread::Run() {
    {
        std::scoped_lock lock(lock_);
        // Recorded so that StopThread can tell a call made from this thread.
        threadId_ = std::this_thread::get_id();
    }
    PreCommand();
    while (MayIContinue()) {
        Command();
    }
    PostCommand();
    std::scoped_lock lock(lock_);
    // Thread ids are reused: an ended thread's id must not look like the caller's own later.
    threadId_ = std::thread::id();
    return 0;
}
