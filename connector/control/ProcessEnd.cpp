#include "connector/control/ProcessEnd.h"

#include "connector/control/InstanceRegistry.h"

#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

void CloseOpenControls() {
    // The exiting thread's apartment has ended with its thread-local storage before any exit
    // handler runs: the controls close on a thread of their own, whose waits need none.
    std::thread closer([] { CInstanceRegistry::Instance().CloseAll(); });
    closer.join();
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
