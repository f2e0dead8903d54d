/*
 * Keeps the ending flag in one lock-free atomic, so a signal handler may set it.
 */
#include "platform/sync/HostEnding.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_hostEnding{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

} // namespace

void AnnounceHostEnding() {
    g_hostEnding.store(true);
}

bool IsHostEnding() {
    return g_hostEnding.load();
}

} // namespace platform
