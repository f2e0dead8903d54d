#pragma once

#include "platform/sync/WaitResult.h"
#include "platform/sync/Waitable.h"

#include <cstdint>
#include <span>

namespace platform {

// Waits until the object is signalled or timeoutMs (INFINITE: no limit) has passed.
// WAIT_OBJECT_0, WAIT_ABANDONED_0 (a mutex whose owner thread ended without releasing it),
// WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
uint32_t WaitForSingleObject(Waitable& object, uint32_t timeoutMs);

// Waits until any of the objects is signalled: WAIT_OBJECT_0 + i (WAIT_ABANDONED_0 + i) for the
// lowest index i that is, so only that one is taken. WAIT_TIMEOUT, or WAIT_FAILED with the last
// error set (87 for an empty list, 6 for a closed fd). All objects wait in one poll().
uint32_t WaitForMultipleObjects(std::span<Waitable* const> objects, uint32_t timeoutMs);

} // namespace platform
