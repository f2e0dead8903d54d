#pragma once

#include "platform/com/HResult.h"
#include "platform/errors/WinError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

// The error event a host gets when listen mode begins to drop received packets: the host fell so
// far behind a line that cannot hold its sender back that what waits for it reached its bound.
inline constexpr HRESULT kPacketsDroppedError =
    platform::HRESULT_FROM_WIN32(platform::ERROR_NOT_ENOUGH_MEMORY);

// Counts one spell of drops on the receive thread and traces it: its beginning, and at its end how
// many packets, bytes and state reports were dropped, from when to when. Under sustained overload
// the host makes room for a few packets at every delivery and drops follow at once: the spell
// lasts until the host has caught up (what waits is well below the bound) or no drop came for a
// while, so one overload is one spell, heard of once.
class CDroppedPackets {
public:
    // A packet of `bytes` device bytes was dropped: true when it begins a spell.
    bool DropPacket(size_t bytes);
    // A report of line states was dropped: true when it begins a spell.
    bool DropStates();
    bool InSpell() const { return since_.has_value(); }
    // Something is kept again: a spell under way ends (and is traced) when the host has caught up
    // or the last drop is a while ago.
    void Kept(bool hostCaughtUp);
    // Listen mode ends: a spell under way ends and is traced.
    void EndSpell();

private:
    bool Begin();

    std::optional<std::chrono::system_clock::time_point> since_;
    std::chrono::steady_clock::time_point lastDrop_;
    uint64_t packets_ = 0;
    uint64_t bytes_ = 0;
    uint64_t states_ = 0;
};
