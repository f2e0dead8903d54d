/*
 * Keeps the host-error flag in one atomic boolean with relaxed order, since no other data is
 * published through it.
 */
#include "scripthost/HostErrorFlag.h"

#include <atomic>

namespace {

std::atomic<bool> hostErrorFlag{false};

} // namespace

void ClearHostErrorFlag() {
    hostErrorFlag.store(false, std::memory_order_relaxed);
}

void SetHostErrorFlag() {
    hostErrorFlag.store(true, std::memory_order_relaxed);
}

bool IsHostErrorFlagSet() {
    return hostErrorFlag.load(std::memory_order_relaxed);
}
