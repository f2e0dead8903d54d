#include "connector/control/ProcessEnd.h"

#include "connector/control/Connector.h"
#include "connector/control/InstanceRegistry.h"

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

void CloseOpenControls() {
    // One time for the whole process, also for the second run of this handler.
    static const Clock::time_point end = Clock::now() + kProcessEndLimit;
    const Clock::time_point deviceEnd = end - kAfterDeviceWait;
    // The exiting thread's apartment has ended with its thread-local storage before any exit
    // handler runs: the controls close on threads of their own, whose waits need none.
    const std::thread::id exiting = std::this_thread::get_id();
    auto closers = std::make_shared<Closers>();
    for (ComPtr<CConnector>& control : CInstanceRegistry::Instance().TakeAll()) {
        {
            std::scoped_lock lock(closers->lock);
            ++closers->running;
        }
        std::thread([closers, control = std::move(control), exiting, deviceEnd]() mutable {
            control->CloseAtProcessEnd(exiting, deviceEnd);
            control = nullptr;
            std::scoped_lock lock(closers->lock);
            --closers->running;
            closers->ended.notify_all();
        }).detach();
    }
    std::unique_lock lock(closers->lock);
    closers->ended.wait_until(lock, end, [&] { return closers->running == 0; });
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
