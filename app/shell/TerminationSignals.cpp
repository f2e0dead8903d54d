/*
 * Relays SIGTERM, SIGINT and SIGHUP to the GLib main loop: the handler asks any script to stop,
 * announces the ending and adds 1 to the eventfd named in g_wakeFd, whose GLib source then calls
 * onSignal_. Handlers are installed only after the fd and source exist, and are restored before
 * they go.
 */
#include "app/shell/TerminationSignals.h"

#include "platform/sync/HostEnding.h"
#include "scripthost/ScriptTermination.h"

#include <glib-unix.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

std::atomic<int> g_wakeFd{-1};

// Runs on whichever thread the signal reaches: only async-signal-safe steps.
void OnTerminationSignal(int) {
    // The write below may change errno under the interrupted code.
    const int savedErrno = errno;
    RequestScriptTermination();
    platform::AnnounceHostEnding();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(g_wakeFd.load(), &one, sizeof one);
    errno = savedErrno;
}

} // namespace

CTerminationSignals::CTerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!wake_.IsValid()) {
        std::perror("dravik: SIGTERM, SIGINT and SIGHUP keep their default action");
        return;
    }
    g_wakeFd.store(wake_.Get());
    source_ = g_unix_fd_add(
        wake_.Get(), G_IO_IN,
        [](gint fd, GIOCondition, gpointer data) -> gboolean {
            uint64_t count = 0;
            // The read takes the summed count and resets it to zero, so several signals that
            // arrive before it run onSignal_ only once.
            if (read(fd, &count, sizeof count) == sizeof count) {
                static_cast<CTerminationSignals*>(data)->onSignal_();
            }
            return G_SOURCE_CONTINUE;
        },
        this);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    // All three signals are blocked while the handler runs, so it never nests.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &action, &previous_[i]);
    }
}

CTerminationSignals::~CTerminationSignals() {
    if (!wake_.IsValid()) {
        return;
    }
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &previous_[i], nullptr);
    }
    g_source_remove(source_);
    g_wakeFd.store(-1);
}
