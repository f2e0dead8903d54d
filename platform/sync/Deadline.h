#pragma once

#include "platform/sync/HostEnding.h"
#include "platform/sync/ServicedWaits.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace platform {

// The end of a total time-out in milliseconds; a negative time-out has no end.
class Deadline {
public:
    explicit Deadline(int32_t timeoutMs) : Deadline(timeoutMs, timeoutMs < 0) {}

    // A time-out that the host's end cuts short even when it has an end of its own: for a wait the
    // host's thread makes before it can act on its end, such as a connection attempt, whose time-out
    // of a minute would otherwise hold the host's end back for as long. Where the host services its
    // thread's waits (ServicedWaits), its service runs between the slices, and its giving up cuts the
    // wait short as well.
    static Deadline EndingWithHost(int32_t timeoutMs) { return Deadline(timeoutMs, true); }

    // Milliseconds left, rounded up: -1 without an end, 0 once passed.
    int RemainingMs() const {
        if (infinite_) {
            return -1;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    // For a wait that the host's end may cut short (one without an end, or one EndingWithHost): how
    // long to wait next (a short while at most, after which IsOver is asked again, shorter still
    // where the host services its waits), and whether the time is up (also once the host is ending,
    // or has given the waits up).
    int NextWaitMs() const {
        if (!endsWithHost_) {
            return RemainingMs();
        }
        const int slice = AreWaitsServiced() ? kServicedSliceMs : kHostEndingCheckMs;
        return infinite_ ? slice : std::min(RemainingMs(), slice);
    }
    bool IsOver() const {
        return RemainingMs() == 0 || (endsWithHost_ && (IsHostEnding() || AreWaitsGivenUp()));
    }
    // Between two slices of a wait: the host's service, where it asked for one (ServicedWaits).
    void BetweenSlices() const {
        if (endsWithHost_) {
            ServiceWaits();
        }
    }

private:
    static constexpr int kHostEndingCheckMs = 100;
    // Short enough for the host's windows to follow input and repaint without a visible lag.
    static constexpr int kServicedSliceMs = 20;

    Deadline(int32_t timeoutMs, bool endsWithHost)
        : infinite_(timeoutMs < 0), endsWithHost_(endsWithHost),
          end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite_ ? 0 : timeoutMs)) {}

    bool infinite_;
    bool endsWithHost_;
    std::chrono::steady_clock::time_point end_;
};

} // namespace platform
