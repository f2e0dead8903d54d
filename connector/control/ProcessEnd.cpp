#include "connector/control/ProcessEnd.h"

#include "connector/control/Connector.h"
#include "connector/control/ControlTrace.h"
#include "connector/control/InstanceRegistry.h"
#include "platform/com/ComBoundary.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What a device may still take to close once the process's time is nearly up: the threads of a
// close that ended its device wait stop and let go of the device within it.
constexpr std::chrono::milliseconds kAfterDeviceWait{500};

// The closers still running. Shared with them, since one given up outlives the exit handler.
struct Closers {
    std::mutex lock;
    std::condition_variable ended;
    size_t running = 0; // under lock
};

void TraceGivenUp(const char* text, HRESULT hr) {
    kControlTrace.write(text, -1, false, hr, kControlTrace.errorType, kControlTrace.errorLevel);
}

// Starts a closer for the control and hands it the reference. A control whose closer cannot start
// (no thread, no memory) stays open, and its reference is kept: its last release would close it
// on this thread, whose apartment has ended.
void StartCloser(const std::shared_ptr<Closers>& closers, ComPtr<CConnector> control, std::thread::id exiting,
                 Clock::time_point deviceEnd) {
    CConnector* const taken = control.Detach();
    const HRESULT hr = ComBoundary([&] {
        std::thread([closers, taken, exiting, deviceEnd] {
            ComPtr<CConnector> control;
            control.Attach(taken);
            control->CloseAtProcessEnd(exiting, deviceEnd);
            control = nullptr;
            std::scoped_lock lock(closers->lock);
            --closers->running;
            closers->ended.notify_all();
        }).detach();
        return S_OK;
    });
    if (FAILED(hr)) {
        TraceGivenUp("CConnector::Close -- the process ends and no thread can close this control: not closed",
                     hr);
        return;
    }
    // The caller holds the lock, so the closer cannot count itself out before it is counted in.
    ++closers->running;
}

void CloseOpenControls() {
    // One time for the whole process, also for the second run of this handler.
    static const Clock::time_point end = Clock::now() + kProcessEndLimit;
    const Clock::time_point deviceEnd = end - kAfterDeviceWait;
    // The exiting thread's apartment has ended with its thread-local storage before any exit
    // handler runs: the controls close on threads of their own, whose waits need none.
    const std::thread::id exiting = std::this_thread::get_id();
    // An exit handler that throws ends the process with std::terminate instead of the status its
    // exit asked for: what cannot be made here is given up.
    const HRESULT hr = ComBoundary([&] {
        auto closers = std::make_shared<Closers>();
        std::unique_lock lock(closers->lock);
        for (ComPtr<CConnector>& control : CInstanceRegistry::Instance().TakeAll()) {
            StartCloser(closers, std::move(control), exiting, deviceEnd);
        }
        closers->ended.wait_until(lock, end, [&] { return closers->running == 0; });
        return S_OK;
    });
    if (FAILED(hr)) {
        TraceGivenUp("CConnector::Close -- the process ends and its open controls cannot be closed", hr);
    }
}

void RegisterOnce(std::once_flag& registered) {
    std::call_once(registered, [] { std::atexit(&CloseOpenControls); });
}

} // namespace

void CloseOpenControlsAtExitAfterOpen() {
    static std::once_flag registered;
    RegisterOnce(registered);
}

void CloseOpenControlsAtExitAfterListen() {
    static std::once_flag registered;
    RegisterOnce(registered);
}
