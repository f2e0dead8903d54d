#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of the monotonic clock, cut to 32 bits: it wraps after 49.7 days, so callers
// compare ticks by unsigned difference (now - start), as with the Windows function.
uint32_t GetTickCount();

} // namespace platform
