/*
 * Runs a socket device's close watch as thread steps. Each Command waits one cycle for the peer's
 * close and decides from the result whether the thread keeps running. Interrupt signals the
 * device's wait to stop.
 */
#include "connector/io/CheckTCPClosedThread.h"

#include "connector/io/DeviceTrace.h"
#include "connector/io/TCPIO.h"
#include "platform/errors/WinError.h"

namespace {

// The result of a cycle that ended without a close; it is the only result that leaves the running
// flag as it was.
constexpr HRESULT kCycleEnded = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);

} // namespace

CCheckTCPClosedThread::~CCheckTCPClosedThread() {
    StopThread();
}

void CCheckTCPClosedThread::PreCommand() {
    CTraceCall call(kDeviceTrace, "CCheckTCPClosedThread::PreCommand", 4);
}

void CCheckTCPClosedThread::Command() {
    CTraceCall call(kDeviceTrace, "CCheckTCPClosedThread::Command", 5);
    const HRESULT hr = device_.WaitForClose_Loop();
    // S_OK means the peer closed. The running flag is cleared before OnClose fires.
    if (hr == S_OK) {
        call.Detail("CCheckTCPClosedThread::Command -- call OnClose");
        SetRunning(false);
        device_.FireOnClose();
    } else if (hr != kCycleEnded) {
        SetRunning(false);
    }
    call.Return(hr);
}

void CCheckTCPClosedThread::PostCommand() {
    device_.StopWatching();
    SetRunning(true);
}

void CCheckTCPClosedThread::Interrupt() {
    device_.SignalStop();
}
