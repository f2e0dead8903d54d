/*
 * Counts one spell of dropped packets and state reports. The first drop stamps the wall-clock
 * start and traces it, and later drops only add to the counts. Kept or EndSpell then traces the
 * totals and resets. lastDrop_ uses the steady clock, so the quiet-time test does not follow
 * changes to the wall clock.
 */
#include "connector/listen/DroppedPackets.h"

#include "connector/listen/ListenTrace.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace {

// A spell whose host stays near the bound ends once no drop came for this long.
constexpr std::chrono::seconds kQuietTime{10};

// hh:mm:ss.mmm, local time. Written into the caller's room: the trace of a drop allocates nothing,
// since a drop may come from a shortage of memory.
struct ClockText {
    explicit ClockText(std::chrono::system_clock::time_point moment) {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count() % 1000;
        std::tm local{};
        localtime_r(&seconds, &local);
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<int>(millis));
    }
    // Sixteen bytes hold hh:mm:ss.mmm and its terminator.
    char text[16];
};

} // namespace

bool CDroppedPackets::DropPacket(size_t bytes) {
    const bool began = Begin();
    ++packets_;
    bytes_ += bytes;
    return began;
}

bool CDroppedPackets::DropStates() {
    const bool began = Begin();
    ++states_;
    return began;
}

void CDroppedPackets::Kept(bool hostCaughtUp) {
    // Only a spell under way can end. For example, if the last drop was 12 seconds ago, the
    // 10-second quiet time has passed and the spell ends even though the host has not caught up.
    if (since_ && (hostCaughtUp || std::chrono::steady_clock::now() - lastDrop_ >= kQuietTime)) {
        EndSpell();
    }
}

bool CDroppedPackets::Begin() {
    // Every drop restarts the quiet time, including drops within a spell.
    lastDrop_ = std::chrono::steady_clock::now();
    if (since_) {
        return false;
    }
    since_ = std::chrono::system_clock::now();
    char line[160];
    std::snprintf(line, sizeof line,
                  "CReceiveThread::WriteToQueue -- The host is behind and the line cannot be held back: "
                  "dropping received packets from %s",
                  ClockText(*since_).text);
    TraceListenError(line, kPacketsDroppedError);
    return true;
}

void CDroppedPackets::EndSpell() {
    if (!since_) {
        return;
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "CReceiveThread::WriteToQueue -- %" PRIu64 " packets (%" PRIu64 " bytes) and %" PRIu64
                  " state reports dropped from %s to %s",
                  packets_, bytes_, states_, ClockText(*since_).text,
                  ClockText(std::chrono::system_clock::now()).text);
    TraceListenError(line, kPacketsDroppedError);
    // Reset after the trace, so the next drop begins a new spell and traces it.
    since_.reset();
    packets_ = 0;
    bytes_ = 0;
    states_ = 0;
}
