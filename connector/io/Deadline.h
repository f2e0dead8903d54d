#pragma once

#include "platform/sync/HostEnding.h"

#include <chrono>
#include <cstdint>

// The end of a total time-out in milliseconds; a negative time-out has no end.
class CDeadline {
public:
    explicit CDeadline(int32_t timeoutMs)
        : infinite_(timeoutMs < 0),
          end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite_ ? 0 : timeoutMs)) {}

    // Milliseconds left, rounded up: -1 without an end, 0 once passed.
    int RemainingMs() const {
        if (infinite_) {
            return -1;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    // For a wait that the host's end may cut short: how long to wait next (without an end, a
    // short while, after which IsOver is asked again), and whether the time is up (without an
    // end, once the host is ending).
    int NextWaitMs() const { return infinite_ ? kHostEndingCheckMs : RemainingMs(); }
    bool IsOver() const { return infinite_ ? platform::IsHostEnding() : RemainingMs() == 0; }

private:
    static constexpr int kHostEndingCheckMs = 100;

    bool infinite_;
    std::chrono::steady_clock::time_point end_;
};
