/*
 * Forwards device-layer trace calls to one hook held in an atomic pointer, so any thread may set
 * it or trace through it.
 */
#include "connector/trace/IoTrace.h"

#include <atomic>

namespace {

std::atomic<TraceFunction> g_ioTraceHook{nullptr};

} // namespace

void SetIoTraceHook(TraceFunction hook) {
    g_ioTraceHook.store(hook);
}

void IoTrace(const char* text, int32_t length, bool hexDump, int32_t code, int32_t type, int32_t level) {
    if (TraceFunction hook = g_ioTraceHook.load()) {
        hook(text, length, hexDump, code, type, level);
    }
}
