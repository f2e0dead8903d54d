#include "connector/listen/Terminator.h"

#include "connector/listen/BasicThread.h"
#include "connector/listen/ListenTrace.h"
#include "platform/com/PumpingWait.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Wait.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr int32_t kDetailLevel = 3;
constexpr const char* kWaitLine = "CTerminator::TerminateAll -- MsgWaitForMultipleObjects() --> ";

void Detail(const char* text) {
    TraceListenInfo(text, 0, kDetailLevel);
}

HRESULT WaitFailure(const char* outcome, HRESULT hr) {
    TraceListenError((std::string(kWaitLine) + outcome).c_str(), hr);
    return hr;
}

} // namespace

CTerminator::CTerminator() = default;

void CTerminator::SignUp(CBasicThread& thread) {
    threads_.push_back(&thread);
    char line[80];
    std::snprintf(line, sizeof line, "CTerminator::SignUp +++++++++++++++ Thread ID: %08lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&thread) & 0xFFFFFFFFu));
    Detail(line);
}

bool CTerminator::WaitForHandle(platform::Waitable& object) {
    platform::Waitable* objects[] = {&object, &terminate_};
    return platform::WaitForMultipleObjects(objects, platform::INFINITE) == platform::WAIT_OBJECT_0;
}

bool CTerminator::EnterDelivery(const CBasicThread& deliverer) {
    if (stopping_.load()) {
        return false;
    }
    const HRESULT hr = mutRef_.Lock(&terminate_);
    if (hr == platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED)) {
        return false;
    }
    // A stop may have begun while this thread waited: it drops what is left of the delivery it
    // found under way, so one that started now would hand the host items after the dropped ones.
    if (stopping_.load()) {
        if (SUCCEEDED(hr)) {
            mutRef_.Unlock();
        }
        return false;
    }
    deliverer_.store(&deliverer);
    return true;
}

void CTerminator::LeaveDelivery() {
    deliverer_.store(nullptr);
    mutRef_.Unlock();
}

void CTerminator::TerminateAll(bool fromDelivery) {
    TraceListenInfo("CTerminator::TerminateAll <-- ", 0, kDetailLevel);
    std::scoped_lock signUp(signUpCS_);
    Detail("CTerminator::TerminateAll -- m_signUpCS.Locked");
    if (stopping_.exchange(true)) {
        // Called again from a handler that one of this stop's waits is running: the outer stop
        // finishes the job.
        return;
    }
    // Inside a handler the delivering thread holds the mutex and waits for this thread: taking the
    // mutex could only time out, and the delivery in progress is the one that called us.
    const CBasicThread* skipped = fromDelivery ? deliverer_.load() : nullptr;
    const bool locked = !fromDelivery && SUCCEEDED(mutRef_.MsgLock());
    Detail("CTerminator::TerminateAll -- m_mutRef.Locked");
    terminating_.store(true);
    terminate_.Set();
    Detail("CTerminator::TerminateAll -- Terminating Event set");
    if (locked) {
        mutRef_.Unlock();
    }
    Detail("CTerminator::TerminateAll -- m_mutRef.Unlocked");

    HRESULT lastFailure = S_OK;
    for (CBasicThread* thread : threads_) {
        if (thread != skipped) {
            const HRESULT hr = WaitForThreadEnd(*thread);
            lastFailure = FAILED(hr) ? hr : lastFailure;
        }
    }
    TraceListenInfo("CTerminator::TerminateAll -- all messages handled", lastFailure, 1);
    threads_.clear();
    // Workers still running (given up, or the one delivering to our caller) belong to the session
    // that ends here and stop at their next MayIContinue.
    session_.fetch_add(1);
    terminating_.store(false);
    terminate_.Reset();
    stopping_.store(false);
    TraceListenInfo("CTerminator::TerminateAll -->", 0, kDetailLevel);
}

HRESULT CTerminator::WaitForThreadEnd(CBasicThread& thread) {
    platform::Waitable* end = thread.ThreadEnd();
    if (end == nullptr) {
        return S_OK;
    }
    platform::Waitable* objects[] = {end};
    DWORD index = 0;
    const HRESULT hr = CoWaitForMultipleHandles(0, kThreadStopTimeoutMs, objects, &index);
    if (hr == RPC_S_CALLPENDING) {
        return WaitFailure("WAIT_TIMEOUT", platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT));
    }
    if (FAILED(hr)) {
        return WaitFailure("WAIT_FAILED", hr);
    }
    Detail((std::string(kWaitLine) + "WAIT_OBJECT_0").c_str());
    return S_OK;
}
