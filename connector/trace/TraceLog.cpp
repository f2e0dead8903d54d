#include "connector/trace/TraceLog.h"

#include "connector/trace/TraceLine.h"
#include "platform/com/ComBoundary.h"
#include "platform/files/PrivateLogFile.h"
#include "platform/files/TemporaryFolder.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

std::atomic<int32_t> g_traceLevel{0};
// Serialises composing and appending lines, so lines of different threads never interleave.
std::mutex g_traceLock;

} // namespace

const std::string& TraceLogPath() {
    // Without a usable temporary folder the path stays empty and every line is lost, silently.
    // Never destroyed: worker threads trace until the exit handler that closes their control has
    // stopped them, and one it could not stop traces on while the process's static objects go.
    static const std::string& path = *new std::string([] {
        const auto folder = platform::TemporaryFolder();
        return folder ? *folder + "Varnex.log" : std::string();
    }());
    return path;
}

int32_t GetTraceLevel() {
    return g_traceLevel.load(std::memory_order_relaxed);
}

void SetTraceLevel(int32_t level) {
    g_traceLevel.store(level, std::memory_order_relaxed);
}

std::string FormatTraceTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "(%02d:%02d:%02d.%03u)", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<unsigned>(now.tv_nsec / 1000000));
    return stamp;
}

// Never throws: it runs in destructors and at every boundary of the connector, so a line that
// cannot be composed (no memory) is left out.
void WriteTrace(const char* text, int32_t length, bool hexDump, int32_t code, int32_t type, int32_t level) {
    ComBoundary([&] {
        // The path is fixed by the first call, even one that writes nothing.
        const std::string& path = TraceLogPath();
        if (GetTraceLevel() < level) {
            return S_OK;
        }
        std::scoped_lock lock(g_traceLock);
        // The file is opened per line and never kept, so it can be read, moved or deleted meanwhile.
        const platform::UniqueFile file = platform::OpenPrivateLog(path);
        if (!file) {
            return S_OK;
        }
        const std::string line = ComposeTraceLine(FormatTraceTime(), type, code, text, length, hexDump);
        std::fwrite(line.data(), 1, line.size(), file.get());
        return S_OK;
    });
}
