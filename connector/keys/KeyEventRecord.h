#pragma once

#include <cstdint>

// One synthesised key event of the connector's typing: a key going down or up, or a pause.
struct KeyEventRecord {
    uint32_t virtualKey; // a Windows virtual-key code (16 bits), or kPauseMarker
    uint32_t flags;      // 0 key down, KEYEVENTF_KEYUP key up
};

inline constexpr uint32_t KEYEVENTF_KEYUP = 2;
// A record that pauses between two characters instead of pressing a key.
inline constexpr uint32_t kPauseMarker = 0xE8;
