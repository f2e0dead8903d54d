/*
 * Turns the delivery mutex's bounded waits into HRESULTs, each outcome traced with its operation's
 * prefix. Lock waits for the mutex and, when given, a cancel event; MsgLock waits while running
 * the apartment's inbound calls. Both map their result to wait codes so FromWaitResult translates
 * them alike.
 */
#include "connector/listen/MRBMutex.h"

#include "connector/listen/ListenTrace.h"
#include "platform/com/PumpingWait.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Wait.h"

#include <string>

namespace {

constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);

HRESULT Failed(const std::string& prefix, const char* outcome, HRESULT hr) {
    TraceListenError((prefix + outcome).c_str(), hr);
    return hr;
}

// The result of a wait for the mutex alone, traced with the line prefix of the operation.
HRESULT FromWaitResult(uint32_t result, const std::string& prefix) {
    switch (result) {
    case platform::WAIT_OBJECT_0:
        TraceListenInfo((prefix + "WAIT_OBJECT_0").c_str(), 0, 5);
        return S_OK;
    case platform::WAIT_TIMEOUT:
        return Failed(prefix, "WAIT_TIMEOUT", kTimeout);
    // An abandoned mutex now belongs to the caller all the same; E_UNEXPECTED only tells it that
    // the previous owner ended without releasing it.
    case platform::WAIT_ABANDONED_0:
        return Failed(prefix, "WAIT_ABANDONED_0", E_UNEXPECTED);
    default:
        return Failed(prefix, "WAIT_FAILED", platform::HRESULT_FROM_WIN32(platform::GetLastError()));
    }
}

} // namespace

HRESULT CMRBMutex::Lock(platform::Waitable* cancel) {
    platform::Waitable* objects[] = {&mutex_, cancel};
    // With a null cancel the span holds only the mutex, so the null pointer is never waited on.
    const uint32_t result =
        platform::WaitForMultipleObjects(std::span(objects, cancel == nullptr ? 1 : 2), kLockTimeoutMs);
    // Cancel sits at index 1, so this result means it was signalled first and the mutex is not
    // owned.
    if (result == platform::WAIT_OBJECT_0 + 1) {
        return platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED);
    }
    return FromWaitResult(result, "CMRBMutex::Lock -- WaitForMultipleObjects() --> ");
}

HRESULT CMRBMutex::MsgLock() {
    platform::Waitable* objects[] = {&mutex_};
    DWORD index = 0;
    const HRESULT hr = CoWaitForMultipleHandles(0, kLockTimeoutMs, objects, &index);
    uint32_t result = index;
    // CoWaitForMultipleHandles reports a time-out as RPC_S_CALLPENDING rather than as a wait code.
    if (hr == RPC_S_CALLPENDING) {
        result = platform::WAIT_TIMEOUT;
    } else if (FAILED(hr)) {
        result = platform::WAIT_FAILED;
    }
    return FromWaitResult(result, "CMRBMutex::MsgLock -- MsgWaitForMultipleObjects() --> ");
}

HRESULT CMRBMutex::Unlock() {
    if (!mutex_.Release()) {
        const HRESULT hr = platform::HRESULT_FROM_WIN32(platform::GetLastError());
        TraceListenError("CMRBMutex::Unlock -- ReleaseMutex() failed", hr);
        return hr;
    }
    return S_OK;
}
