#pragma once

#include <cstdint>

// Results and time-outs of the waits, with their Windows names and values.
namespace platform {

inline constexpr uint32_t WAIT_OBJECT_0 = 0x00000000;
inline constexpr uint32_t WAIT_ABANDONED_0 = 0x00000080;
inline constexpr uint32_t WAIT_TIMEOUT = 0x00000102;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFF;

// Time-out in milliseconds meaning "wait for ever".
inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

} // namespace platform
