/*
 * Writes fixed banner lines through WriteTrace as Info lines at level 1. They appear whenever
 * tracing is on at all.
 */
#include "connector/trace/TraceBanners.h"

#include "connector/trace/TraceLog.h"

#include <cstdio>

namespace {

constexpr const char* kDashLine = "-------------------------------------------------------";

void Banner(const char* text) {
    WriteTrace(text, -1, false, 0, eTraceInfo, 1);
}

void FramedBanner(const char* text) {
    Banner(kDashLine);
    Banner(text);
    Banner(kDashLine);
}

} // namespace

// The stop banner is written before the level drops and the start banner after it rises, so each
// is written while tracing is on. Going from 3 to 0 writes only the stop banner, and from 0 to 3
// only the start banner. Going from 2 to 4 writes only the start banner.
void ChangeTraceLevel(int32_t newLevel) {
    if (newLevel <= 0) {
        FramedBanner("---                  Stop Debugging                 ---");
    }
    SetTraceLevel(newLevel);
    if (newLevel > 0) {
        // 80 bytes hold the framed text with any int32 level, and snprintf would truncate rather
        // than overrun.
        char start[80];
        std::snprintf(start, sizeof start, "---           Start debugging in level %d            ---",
                      newLevel);
        FramedBanner(start);
    }
}

void TraceInstanceCreated() {
    FramedBanner("---      Creating a new instance of Varnex      ---");
}

void TraceInstanceClosing() {
    FramedBanner("---               Closing  Varnex               ---");
}

void TraceInstanceReleased() {
    Banner("------------------+------------------+-----------------");
}
