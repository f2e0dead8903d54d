/*
 * Writes a traced call's entry and exit lines and its error, detail and dump lines through the
 * channel's write function. Each line uses the channel's types; errors use the channel's error
 * level.
 */
#include "connector/trace/TraceCall.h"

CTraceCall::CTraceCall(const TraceChannel& channel, std::string_view name, int32_t level)
    : channel_(channel), name_(name), level_(level) {
    const std::string entry = name_ + " <--";
    channel_.write(entry.c_str(), -1, false, 0, channel_.infoType, level_);
}

// The exit line carries result_, which stays 0 unless Return was called before the object goes out
// of scope.
CTraceCall::~CTraceCall() {
    const std::string exit = name_ + " -->";
    channel_.write(exit.c_str(), -1, false, result_, channel_.infoType, level_);
}

void CTraceCall::Error(const char* text, int32_t code) const {
    channel_.write(text, -1, false, code, channel_.errorType, channel_.errorLevel);
}

void CTraceCall::Detail(const char* text, int32_t code) const {
    channel_.write(text, -1, false, code, channel_.infoType, level_);
}

// The byte count is passed as the length with the hex flag set, so the bytes may contain NULs.
void CTraceCall::Dump(const void* bytes, int32_t count) const {
    channel_.write(static_cast<const char*>(bytes), count, true, 0, channel_.infoType, level_);
}
