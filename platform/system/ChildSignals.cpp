#include "platform/system/ChildSignals.h"

#include <csignal>
#include <pthread.h>

namespace platform {
namespace {

// Every signal a program may change. The C library leaves its own out of a full set; its
// posix_spawn starts every program with those ignored, and no program can use them.
sigset_t SignalsToDefault() {
    sigset_t signals;
    sigfillset(&signals);
    return signals;
}

} // namespace

ChildSpawnAttributes::ChildSpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    const sigset_t defaults = SignalsToDefault();
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

ChildSpawnAttributes::~ChildSpawnAttributes() {
    posix_spawnattr_destroy(&attributes_);
}

void ResetSignalsInChild() {
    const sigset_t defaults = SignalsToDefault();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        // SIGKILL and SIGSTOP refuse, and need not: they can be neither caught nor ignored.
        if (sigismember(&defaults, signal) == 1) {
            sigaction(signal, &defaultAction, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

} // namespace platform
