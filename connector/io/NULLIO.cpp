/*
 * Implements the test device: ReadSync, WaitForData and GetState do work, and the other calls only
 * trace a no-op. ReadSync copies a prefix of a fixed sentence after waiting its turn. A reader
 * claims its turn with a compare-and-swap on nextRead_, so concurrent readers start kReadPace
 * apart without a lock.
 */
#include "connector/io/NULLIO.h"

#include "connector/io/DeviceResults.h"
#include "connector/io/DeviceTrace.h"
#include "connector/trace/TraceCall.h"

#include <algorithm>
#include <thread>

namespace {

constexpr uint8_t kSentence[] = "The quick brown fox jumps over the lazy dog.";
// The 44 characters plus the terminating NUL, which is why a read gives at most 45 bytes.
static_assert(sizeof kSentence == 45);

} // namespace

HRESULT CNULLIO::Open(const char* /*device*/, int32_t /*timeoutMs*/, const char* /*extra*/) {
    return DeviceNoOp("CNULLIO::Open", 4);
}

HRESULT CNULLIO::Close(int32_t /*timeoutMs*/) {
    return DeviceNoOp("CNULLIO::Close", 4);
}

HRESULT CNULLIO::ReadSync(uint8_t* buffer, int32_t& count, int32_t /*timeoutMs*/) {
    CTraceCall call(kDeviceTrace, "CNULLIO::ReadSync", 4);
    WaitForReadTurn();
    // Example: count 10 copies "The quick ", count 100 gives 45 bytes, and a negative count gives
    // 0.
    count = std::clamp(count, 0, static_cast<int32_t>(sizeof kSentence));
    std::copy_n(kSentence, count, buffer);
    call.Detail("CNULLIO::ReadSync --> Data read:");
    call.Dump(buffer, count);
    return call.Return(S_OK);
}

void CNULLIO::WaitForReadTurn() {
    using Clock = std::chrono::steady_clock;
    // Ticks counted from the steady clock's epoch, the same unit that nextRead_ stores.
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const Clock::rep pace = std::chrono::duration_cast<Clock::duration>(kReadPace).count();
    Clock::rep turn = nextRead_.load();
    // Claims a slot: this read starts at max(turn, now) and the next one at that start plus pace;
    // after a lost race turn is reloaded and the claim retried. With nextRead_ at 1000 and now at
    // 400, the read starts at 1000 and 1000+pace is stored; with now at 1500 it starts at once.
    while (!nextRead_.compare_exchange_weak(turn, std::max(turn, now) + pace)) {
    }
    // Sleeps until the claimed start; a start already in the past returns at once.
    std::this_thread::sleep_until(Clock::time_point(Clock::duration(std::max(turn, now))));
}

HRESULT CNULLIO::WriteSync(const uint8_t* /*bytes*/, int32_t& /*count*/, int32_t /*timeoutMs*/) {
    return DeviceNoOp("CNULLIO::WriteSync", 4);
}

HRESULT CNULLIO::WaitForData(int32_t /*timeoutMs*/, platform::Event* /*cancel*/, bool& dataAvailable,
                             uint32_t* /*states*/, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CNULLIO::WaitForData", 5);
    dataAvailable = true;
    // dataAvailable is set before the state check, so it stays true even when that check fails.
    return call.Return(ReportNoStates(call, "CNULLIO::WaitForData", stateCount));
}

HRESULT CNULLIO::TranslateState(uint32_t /*events*/, uint32_t* /*states*/, int32_t* /*stateCount*/) {
    return DeviceNoOp("CNULLIO::TranslateState", 5);
}

HRESULT CNULLIO::GetState(uint32_t* /*states*/, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CNULLIO::GetState", 4);
    return call.Return(ReportNoStates(call, "CNULLIO::GetState", stateCount));
}

HRESULT CNULLIO::SetState(const uint32_t* /*states*/, int32_t /*count*/) {
    return DeviceNoOp("CNULLIO::SetState", 4);
}

HRESULT CNULLIO::ClearRXBuffer() {
    return DeviceNoOp("CNULLIO::ClearRXBuffer", 4);
}
