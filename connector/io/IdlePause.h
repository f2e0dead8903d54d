#pragma once

#include "platform/com/HResult.h"

#include <cstdint>

namespace platform {
class Event;
}

// Devices without line events (file, parallel port) report data at once from every wait, so a
// receive loop polls them. When the last look found nothing, their wait pauses briefly first,
// so that polling an idle device does not spin.

// How long an idle wait pauses at most.
inline constexpr int32_t kIdlePauseMs = 10;

// Pauses for kIdlePauseMs, or `timeoutMs` when that is shorter (a negative time-out has no limit).
// S_OK, or 0x800704C7 when `cancel` (may be null) is set meanwhile.
HRESULT IdlePause(int32_t timeoutMs, platform::Event* cancel);
