#include "connector/listen/BasicThread.h"

#include "connector/listen/ListenTrace.h"
#include "connector/listen/Terminator.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/PumpingWait.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"

#include <mutex>

HRESULT CBasicThread::StartThread() {
    std::scoped_lock signUp(terminator_.SignUpLock());
    if (thread_ && !thread_->HasEnded()) {
        return platform::HRESULT_FROM_WIN32(platform::ERROR_BUSY);
    }
    session_.store(terminator_.Session());
    running_.store(true);
    started_.Reset();
    startResult_.store(S_OK);
    thread_ = platform::ThreadHandle::Start([this] { return Run(); });
    if (!thread_) {
        return platform::HRESULT_FROM_WIN32(platform::GetLastError());
    }
    terminator_.SignUp(*this);
    return S_OK;
}

HRESULT CBasicThread::WaitUntilStarted(uint32_t timeoutMs) {
    platform::Waitable* objects[] = {&started_};
    DWORD index = 0;
    const HRESULT hr = CoWaitForMultipleHandles(0, timeoutMs, objects, &index);
    if (hr == RPC_S_CALLPENDING) {
        return platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
    }
    return FAILED(hr) ? hr : startResult_.load();
}

void CBasicThread::WaitForEnd() {
    if (platform::Waitable* end = ThreadEnd()) {
        platform::Waitable* objects[] = {end};
        DWORD index = 0;
        CoWaitForMultipleHandles(0, platform::INFINITE, objects, &index);
    }
}

bool CBasicThread::MayIContinue() const {
    return running_.load() && !terminator_.IsTerminating() && session_.load() == terminator_.Session();
}

platform::Waitable* CBasicThread::ThreadEnd() {
    return thread_ ? &*thread_ : nullptr;
}

uint32_t CBasicThread::Run() {
    // An exception that leaves a thread ends its host. What a step was handling when one came (no
    // memory left, say) is lost and traced, and the thread goes on with the next.
    const HRESULT hr = ComBoundary([this] { return PreCommand(); });
    startResult_.store(hr);
    started_.Set();
    // A thread whose start failed has nothing to work with: StartListen sees the failure and stops it.
    while (SUCCEEDED(hr) && MayIContinue()) {
        const HRESULT failed = ComBoundary([this] {
            Command();
            return S_OK;
        });
        if (FAILED(failed)) {
            TraceListenError("CBasicThread::Command -- failed, what it was handling is lost", failed);
        }
    }
    const HRESULT ended = ComBoundary([this] {
        PostCommand();
        return S_OK;
    });
    if (FAILED(ended)) {
        TraceListenError("CBasicThread::PostCommand -- failed", ended);
    }
    return 0;
}
