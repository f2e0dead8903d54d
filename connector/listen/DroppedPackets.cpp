#include "connector/listen/DroppedPackets.h"

#include "connector/listen/ListenTrace.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// hh:mm:ss.mmm, local time.
std::string ClockText(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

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

bool CDroppedPackets::Begin() {
    if (since_) {
        return false;
    }
    since_ = std::chrono::system_clock::now();
    TraceListenError(("CReceiveThread::WriteToQueue -- The host is behind and the line cannot be held back: "
                      "dropping received packets from " +
                      ClockText(*since_))
                         .c_str(),
                     kPacketsDroppedError);
    return true;
}

void CDroppedPackets::EndSpell() {
    if (!since_) {
        return;
    }
    char counts[160];
    std::snprintf(counts, sizeof counts,
                  "%" PRIu64 " packets (%" PRIu64 " bytes) and %" PRIu64 " state reports dropped from ",
                  packets_, bytes_, states_);
    TraceListenError(("CReceiveThread::WriteToQueue -- " + std::string(counts) + ClockText(*since_) + " to " +
                      ClockText(std::chrono::system_clock::now()))
                         .c_str(),
                     kPacketsDroppedError);
    since_.reset();
    packets_ = 0;
    bytes_ = 0;
    states_ = 0;
}
