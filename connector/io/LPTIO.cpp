/*
 * Drives a parallel port as a device. Open resolves the name and has the ops object open, register
 * and claim the port; Close releases and closes it. Transfers poll a non-blocking fd: each try
 * runs under transferLock_, and a try that moves nothing pauses up to 1 ms and retries until the
 * deadline runs out. ReadSync records whether it came back empty, and WaitForData uses that flag
 * to pause before it reports data. GetState reads the status register and maps it to state codes.
 */
#include "connector/io/LPTIO.h"

#include "connector/io/DeviceResults.h"
#include "connector/io/DeviceTrace.h"
#include "connector/io/IdlePause.h"
#include "connector/io/ParallelStatus.h"
#include "connector/trace/TraceCall.h"
#include "platform/devices/DeviceNames.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// ERROR_TIMEOUT as an HRESULT, returned by a transfer that moved nothing in its time.
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);

// How long a transfer waits before it tries the port again.
constexpr int kRetryMs = 1;

// Waits a little before the next try, at most `waitMs` (negative: no limit); false when no time
// is left.
bool PauseBeforeRetry(int waitMs) {
    // A remaining time of 0 ends the retries. With a negative time (no limit) every pause is
    // kRetryMs and the retries go on; with 5 ms left the pause is 1 ms.
    if (waitMs == 0) {
        return false;
    }
    const int pause = waitMs < 0 ? kRetryMs : std::min(waitMs, kRetryMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    return true;
}

} // namespace

// The default ops drive the real ppdev port; the other constructor takes a replacement.
CLPTIO::CLPTIO() : CLPTIO(std::make_unique<CParallelPortOps>()) {}

CLPTIO::CLPTIO(std::unique_ptr<CParallelPortOps> ops) : ops_(std::move(ops)) {}

CLPTIO::~CLPTIO() {
    // Close returns at once on a port that is not open, so destroying a closed device does
    // nothing.
    Close(0);
}

HRESULT CLPTIO::Open(const char* device, int32_t timeoutMs, const char* /*extra*/) {
    CTraceCall call(kDeviceTrace, "CLPTIO::Open", 4);
    // Reopening closes the current port first, so its fd and its claim are not left behind.
    if (IsOpen()) {
        Close(timeoutMs);
    }
    // A null name resolves like an empty one; a failed resolve reports its error through the last
    // error.
    const auto path = platform::ResolveDeviceName(device != nullptr ? device : "");
    HRESULT hr = S_OK;
    if (!path) {
        hr = platform::HRESULT_FROM_WIN32(platform::GetLastError());
    } else if (const int error = ops_->Open(*path, port_)) {
        hr = platform::HResultFromErrno(error);
    }
    if (FAILED(hr)) {
        call.Error("CLPTIO::Open -- CreateFile()", hr);
        return call.Return(hr);
    }
    // A freshly opened port starts as not idle, so the first WaitForData does not pause.
    lastReadEmpty_.store(false);
    SetOpen(true);
    return call.Return(S_OK);
}

HRESULT CLPTIO::Close(int32_t /*timeoutMs*/) {
    CTraceCall call(kDeviceTrace, "CLPTIO::Close", 4);
    if (!IsOpen()) {
        return call.Return(S_OK);
    }
    HRESULT hr = S_OK;
    // Release comes first because PPRELEASE needs the open fd. Close runs even when the release
    // failed, and the release error takes precedence over close's errno.
    const int released = ops_->Release(port_.Get());
    if (close(port_.Release()) != 0 || released != 0) {
        hr = platform::HResultFromErrno(released != 0 ? released : errno);
        call.Error("CLPTIO::Close -- CloseHandle() - connection", hr);
    }
    // The device counts as closed even after a failure, because the fd has been given up and
    // closed.
    SetOpen(false);
    return call.Return(hr);
}

int CLPTIO::ReadOnce(uint8_t* buffer, int32_t capacity, int32_t& moved) {
    std::scoped_lock lock(transferLock_);
    return ops_->Read(port_.Get(), buffer, capacity, moved);
}

int CLPTIO::WriteOnce(const uint8_t* bytes, int32_t count, int32_t& moved) {
    std::scoped_lock lock(transferLock_);
    return ops_->Write(port_.Get(), bytes, count, moved);
}

HRESULT CLPTIO::ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CLPTIO::ReadSync", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CLPTIO::ReadSync -- device not open()"));
    }
    // A negative count is taken as 0. No transfer is tried, lastReadEmpty_ keeps its value, and
    // the result is S_OK with count 0.
    const int32_t capacity = std::max(count, 0);
    count = 0;
    if (capacity > 0) {
        const platform::Deadline deadline(timeoutMs);
        int error = 0;
        // Retries only while the port has nothing (EAGAIN) and time is left. Once PauseBeforeRetry
        // returns false, the loop ends with EAGAIN still in error, which becomes the time-out
        // below.
        while ((error = ReadOnce(buffer, capacity, count)) == EAGAIN &&
               PauseBeforeRetry(deadline.RemainingMs())) {
        }
        // Updated after every read that had room, including failed ones, so the next WaitForData
        // pauses only after a read that got nothing.
        lastReadEmpty_.store(count == 0);
        if (error == EAGAIN) {
            call.Error("CLPTIO::ReadSync -- WaitForSingleObject() --> WAIT_TIMEOUT: 0 bytes read", kTimeout);
            return call.Return(kTimeout);
        }
        if (error != 0) {
            const HRESULT hr = platform::HResultFromErrno(error);
            call.Error("CLPTIO::ReadSync -- ReadFile()", hr);
            return call.Return(hr);
        }
    }
    call.Detail("CLPTIO::ReadSync --> Data read:");
    call.Dump(buffer, count);
    return call.Return(S_OK);
}

HRESULT CLPTIO::WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CLPTIO::WriteSync", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CLPTIO::WriteSync -- device not open()"));
    }
    // A negative count writes nothing; from here on, count holds how many bytes have gone.
    const int32_t wanted = std::max(count, 0);
    call.Detail("CLPTIO::WriteSync --> Data to write:");
    call.Dump(bytes, wanted);
    count = 0;
    const platform::Deadline deadline(timeoutMs);
    while (count < wanted) {
        int32_t moved = 0;
        // Each try offers only the bytes still unsent, so a partial write continues where it
        // stopped.
        const int error = WriteOnce(bytes + count, wanted - count, moved);
        // Bytes moved are counted even when the same try returns an error.
        count += moved;
        if (error != 0 && error != EAGAIN) {
            const HRESULT hr = platform::HResultFromErrno(error);
            call.Error("CLPTIO::WriteSync -- WriteFile()", hr);
            return call.Return(hr);
        }
        // A write without a time-out ends with the host too: a printer that stays busy must not
        // hold the host's thread while it ends.
        if (moved == 0 && (deadline.IsOver() || !PauseBeforeRetry(deadline.NextWaitMs()))) {
            break;
        }
    }
    // Only a write that moved nothing is a time-out. If 100 bytes are wanted and 60 are taken
    // before the deadline, the result is count 60 and S_OK.
    if (count == 0 && wanted > 0) {
        call.Error("CLPTIO::WriteSync -- WaitForSingleObject() --> WAIT_TIMEOUT: 0 bytes written", kTimeout);
        return call.Return(kTimeout);
    }
    return call.Return(S_OK);
}

HRESULT CLPTIO::WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable,
                            uint32_t* /*states*/, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CLPTIO::WaitForData", 5);
    dataAvailable = false;
    // When this reports a failure, the call returns before any pause.
    const HRESULT hr = ReportNoStates(call, "CLPTIO::WaitForData", stateCount);
    if (FAILED(hr)) {
        return call.Return(hr);
    }
    // Pauses only after a read that came back empty, so a port that is still delivering data is
    // polled without delay.
    if (lastReadEmpty_.load()) {
        const HRESULT paused = IdlePause(timeoutMs, cancel);
        if (FAILED(paused)) {
            return call.Return(paused);
        }
    }
    // WaitForData does not check IsOpen; ReadSync finds out whether any data is actually there.
    dataAvailable = true;
    return call.Return(S_OK);
}

HRESULT CLPTIO::TranslateState(uint32_t /*events*/, uint32_t* /*states*/, int32_t* /*stateCount*/) {
    return DeviceNoOp("CLPTIO::TranslateState", 5);
}

HRESULT CLPTIO::GetState(uint32_t* states, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CLPTIO::GetState", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CLPTIO::GetState -- device not open()"));
    }
    if (stateCount == nullptr) {
        call.Error("CLPTIO::GetState -- pnCount == NULL", E_POINTER);
        return call.Return(E_POINTER);
    }
    // When states is null the capacity is 0, whatever *stateCount holds.
    const int32_t capacity = states != nullptr ? *stateCount : 0;
    *stateCount = 0;
    uint8_t reg = 0;
    // A failed status read leaves *stateCount at 0.
    if (const int error = ops_->ReadStatus(port_.Get(), reg)) {
        const HRESULT hr = platform::HResultFromErrno(error);
        call.Error("CLPTIO::GetState -- DeviceIoControl()", hr);
        return call.Return(hr);
    }
    *stateCount = CollectStates(kParallelStatusTable, ParallelStatusFromRegister(reg), states, capacity);
    return call.Return(S_OK);
}

HRESULT CLPTIO::SetState(const uint32_t* /*states*/, int32_t /*count*/) {
    return DeviceNoOp("CLPTIO::SetState", 4);
}

HRESULT CLPTIO::ClearRXBuffer() {
    CTraceCall call(kDeviceTrace, "CLPTIO::ClearRXBuffer", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CLPTIO::ClearBuffer -- connection not open()"));
    }
    // Purging is for terminals; the port's fd refuses it (ENOTTY).
    if (tcflush(port_.Get(), TCIFLUSH) != 0) {
        const HRESULT hr = platform::HResultFromErrno(errno);
        call.Error("CLPTIO::ClearRXBuffer -- PurgeComm()", hr);
        return call.Return(hr);
    }
    return call.Return(S_OK);
}
