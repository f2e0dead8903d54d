#include "connector/io/COMIO.h"

#include "connector/io/DeviceResults.h"
#include "connector/io/DeviceTrace.h"
#include "connector/io/PortTransfer.h"
#include "connector/io/SerialLineSetup.h"
#include "connector/io/SerialLineWatch.h"
#include "connector/io/SerialSettingsParser.h"
#include "connector/io/SerialStateTables.h"
#include "connector/io/SerialTermios.h"
#include "platform/devices/DeviceNames.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/Event.h"
#include "platform/sync/FdWaitable.h"
#include "platform/sync/Wait.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Linux reports no driver queue sizes, so the sizes of a port that reports none apply.
constexpr uint32_t kDefaultQueueSize = 0x8000;
// How often a wait samples the line events that Linux cannot wait for.
constexpr int kLineSampleMs = 50;
// How often Close looks whether the output has gone.
constexpr int kDrainSampleMs = 10;
// Close gives up on output from which no byte has left for this long beyond the time the
// largest hardware queue of a UART takes to empty at the line's speed.
constexpr int kOutputStallMs = 2000;
constexpr int32_t kLargestFifo = 128;

constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
constexpr HRESULT kCancelled = platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED);
constexpr HRESULT kDeviceGone = platform::HRESULT_FROM_WIN32(platform::ERROR_ACCESS_DENIED);

// A port that went away is "access denied", the result on which a receive loop ends.
HRESULT PortResult(int error) {
    return IsDeviceGone(error) ? kDeviceGone : platform::HResultFromErrno(error);
}

} // namespace

CCOMIO::CCOMIO() : CCOMIO(std::make_unique<CSerialPortOps>()) {}

CCOMIO::CCOMIO(std::unique_ptr<CSerialPortOps> ops) : ops_(std::move(ops)), eventMask_(SerialEventMask()) {}

CCOMIO::~CCOMIO() {
    Close(0);
}

HRESULT CCOMIO::Open(const char* device, int32_t timeoutMs, const char* extra) {
    CTraceCall call(kDeviceTrace, "CCOMIO::Open", 4);
    if (IsOpen()) {
        Close(timeoutMs);
    }
    const HRESULT opened = OpenPort(device, call);
    if (FAILED(opened)) {
        return call.Return(opened);
    }
    SetOpen(true);
    const HRESULT configured = ConfigureLine(extra, call);
    tcflush(port_.Get(), TCIOFLUSH);
    if (FAILED(configured)) {
        Close(timeoutMs);
    }
    return call.Return(configured);
}

HRESULT CCOMIO::OpenPort(const char* device, const CTraceCall& call) {
    const auto path = platform::ResolveDeviceName(device != nullptr ? device : "");
    if (!path) {
        const HRESULT hr = platform::HRESULT_FROM_WIN32(platform::GetLastError());
        call.Error("CCOMIO::Open -- CreateFile()", hr);
        return hr;
    }
    platform::UniqueFd fd(open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // The port is ours alone: flock keeps out every other opener (root too), TIOCEXCL also
    // those that do not lock.
    if (!fd.IsValid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        const HRESULT hr = platform::HResultFromErrno(errno);
        call.Error("CCOMIO::Open -- CreateFile()", hr);
        return hr;
    }
    if (SerialSaveLine(fd.Get(), &foundLine_) != 0 || ioctl(fd.Get(), TIOCEXCL) != 0) {
        const HRESULT hr = platform::HResultFromErrno(errno);
        call.Error("CCOMIO::Open -- GetCommProperties()", hr);
        return hr;
    }
    port_ = std::move(fd);
    return S_OK;
}

HRESULT CCOMIO::ConfigureLine(const char* settingsText, const CTraceCall& call) {
    settings_ = SerialSettings{};
    SetQueueSizes(settings_, kDefaultQueueSize, kDefaultQueueSize);
    char queues[160];
    std::snprintf(
        queues, sizeof queues,
        "CCOMIO::Open -- queues kept by the driver, not set: input %u, output %u, XonLim %u, XoffLim %u",
        settings_.InputQueue, settings_.OutputQueue, settings_.XonLim, settings_.XoffLim);
    call.Detail(queues);

    const std::string normalized = NormalizeSerialSettings(settingsText != nullptr ? settingsText : "");
    if (!BuildLineSettings(SerialDefinitionString(normalized), settings_)) {
        const HRESULT hr = platform::HRESULT_FROM_WIN32(platform::ERROR_INVALID_PARAMETER);
        call.Error("CCOMIO::Open -- BuildCommDCB()", hr);
        return hr;
    }
    ApplyFlowControlKeys(normalized, settings_);
    if (const int error = ApplySerialSettings(port_.Get(), settings_, *ops_)) {
        const HRESULT hr = platform::HResultFromErrno(error);
        call.Error("CCOMIO::Open -- SetCommState()", hr);
        return hr;
    }
    const std::string unsupported = UnsupportedSerialSettings(settings_);
    if (!unsupported.empty()) {
        const std::string text =
            "CCOMIO::Open -- SetCommState() -- not available here, not applied: " + unsupported;
        call.Error(text.c_str(), platform::HRESULT_FROM_WIN32(platform::ERROR_NOT_SUPPORTED));
    }
    return S_OK;
}

HRESULT CCOMIO::Close(int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CCOMIO::Close", 4);
    if (!IsOpen()) {
        return call.Return(S_OK);
    }
    // What was written goes out at the speed and framing it was written for, before the settings
    // change back; what cannot go within the time-out never goes.
    HRESULT hr = DrainOutput(timeoutMs, call);
    // The line's settings stay with the line, not with the fd: the next program that opens it
    // finds it as this one did. A line that is gone has nothing to put back.
    SerialRestoreLine(port_.Get(), &foundLine_);
    // Exclusivity belongs to the line, not to the fd: it would outlive this close while anyone else
    // holds the line open. Closing the fd releases the lock.
    ioctl(port_.Get(), TIOCNXCL);
    if (close(port_.Release()) != 0) {
        hr = platform::HResultFromErrno(errno);
        call.Error("CCOMIO::Close -- CloseHandle() -- m_hComm", hr);
    }
    wroteSinceOpen_.store(false);
    SetOpen(false);
    return call.Return(hr);
}

HRESULT CCOMIO::DrainOutput(int32_t timeoutMs, const CTraceCall& call) {
    const int fd = port_.Get();
    const platform::Deadline deadline(timeoutMs);
    const auto stallLimit = std::chrono::milliseconds(kOutputStallMs) + CharactersTime(kLargestFifo);
    auto lastProgress = std::chrono::steady_clock::now();
    int32_t last = -1;
    for (;;) {
        int32_t queued = 0;
        if (ops_->QueuedOutput(fd, queued) != 0) {
            return S_OK; // a line that is gone sends nothing more
        }
        if (queued == 0) {
            return DrainTransmitter(deadline, call);
        }
        const auto now = std::chrono::steady_clock::now();
        if (last < 0 || queued < last) {
            lastProgress = now;
        }
        last = queued;
        const int remaining = deadline.RemainingMs();
        // A line held back by flow control sends nothing; its close ends all the same, and with
        // the output discarded the kernel's own close does not wait for it either.
        if (remaining == 0 || now - lastProgress >= stallLimit) {
            return DiscardOutput(std::to_string(queued) + " bytes not sent within the time-out", call);
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(remaining < 0 ? kDrainSampleMs : std::min(remaining, kDrainSampleMs)));
    }
}

HRESULT CCOMIO::DrainTransmitter(const platform::Deadline& deadline, const CTraceCall& call) {
    // Only what the line's hardware holds is left, a FIFO's worth at most: it gets its time on the
    // line, within the time-out, and no more. The driver's own wait for it (tcdrain) has no bound:
    // a USB adapter whose device holds it back by flow control never reports it gone.
    if (!wroteSinceOpen_.load()) {
        return S_OK;
    }
    const int fd = port_.Get();
    const int remaining = deadline.RemainingMs();
    const auto allowed = remaining < 0
                             ? CharactersTime(kLargestFifo)
                             : std::min(CharactersTime(kLargestFifo), std::chrono::milliseconds(remaining));
    const auto end = std::chrono::steady_clock::now() + allowed;
    bool empty = false;
    int error = ops_->TransmitterEmpty(fd, empty);
    if (error == ENOTTY || error == EINVAL) {
        // A driver that cannot tell gets the time its hardware needs.
        std::this_thread::sleep_for(allowed);
        return S_OK;
    }
    while (error == 0 && !empty) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return DiscardOutput("the characters the line's hardware holds not sent within the time-out",
                                 call);
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - now, std::chrono::milliseconds(kDrainSampleMs)));
        error = ops_->TransmitterEmpty(fd, empty);
    }
    return S_OK; // sent, or a line that is gone and sends nothing more
}

HRESULT CCOMIO::DiscardOutput(const std::string& what, const CTraceCall& call) {
    tcflush(port_.Get(), TCOFLUSH);
    const std::string text = "CCOMIO::Close -- FlushFileBuffers() -- " + what + ", discarded";
    call.Error(text.c_str(), kTimeout);
    return kTimeout;
}

std::chrono::milliseconds CCOMIO::CharactersTime(int32_t characters) const {
    // Start bit, data bits, parity bit and two stop bits at most.
    const int64_t bitsPerCharacter = 1 + settings_.ByteSize + 1 + 2;
    const int64_t baud = std::max<int64_t>(settings_.BaudRate, 1);
    return std::chrono::milliseconds(characters * bitsPerCharacter * 1000 / baud + 1);
}

HRESULT CCOMIO::ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CCOMIO::ReadSync", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CCOMIO::ReadSync -- connection not open"));
    }
    const int32_t capacity = std::max(count, 0);
    // The port's total time-out: 0 means none, so a read of time-out 0 asks only for what is queued.
    const int32_t constant = timeoutMs > 0 ? timeoutMs : 0;
    readTimeout_.store(constant);

    HRESULT hr = S_OK;
    count = capacity;
    if (timeoutMs == 0) {
        hr = ReadQueued(buffer, count, call);
    } else {
        const TransferResult read = ReadPort(port_.Get(), buffer, capacity, constant == 0 ? -1 : constant);
        count = read.bytes;
        if (read.bytes == 0 && read.error != 0) {
            hr = PortResult(read.error);
            call.Error("CCOMIO::ReadSync -- ReadFile()", hr);
        } else if (read.bytes == 0) {
            call.Detail("CCOMIO::ReadSync -- WaitForSingleObject() --> WAIT_OBJECT_0: 0 bytes read!",
                        kTimeout);
            count = capacity;
            hr = ReadQueued(buffer, count, call);
        }
    }
    // The room the read left unused reads as zero bytes. It is cleared after the read, not before,
    // so no byte is written twice; the cost still grows with the capacity, which is why the
    // control asks for large reads in bounded pieces.
    std::fill(buffer + std::clamp(count, 0, capacity), buffer + capacity, uint8_t{0});
    if (SUCCEEDED(hr)) {
        call.Detail("CCOMIO::ReadSync --> Data read:");
        call.Dump(buffer, count);
    }
    return call.Return(hr);
}

HRESULT CCOMIO::ReadQueued(uint8_t* buffer, int32_t& count, const CTraceCall& call) {
    int32_t queued = 0;
    if (const int error = QueuedInput(port_.Get(), queued)) {
        count = 0;
        const HRESULT hr = PortResult(error);
        call.Error("CCOMIO::ReadSync -- ClearCommError()", hr);
        return hr;
    }
    const TransferResult read = ReadPort(port_.Get(), buffer, std::min(count, queued), 0);
    count = read.bytes;
    if (read.bytes == 0 && read.error != 0) {
        const HRESULT hr = PortResult(read.error);
        call.Error("CCOMIO::ReadSync -- ReadFile()", hr);
        return hr;
    }
    return S_OK;
}

HRESULT CCOMIO::WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CCOMIO::WriteSync", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CCOMIO::WriteSync -- connection not open"));
    }
    // Time-out 0 would mean "none" to the port, so it becomes the shortest one; -1 becomes none.
    const int32_t constant = timeoutMs == 0 ? 1 : std::max(timeoutMs, 0);
    writeTimeout_.store(constant);

    const int32_t wanted = std::max(count, 0);
    call.Detail("CCOMIO::WriteSync --> Data to write:");
    call.Dump(bytes, wanted);
    count = 0;
    if (wanted == 0) {
        return call.Return(S_OK);
    }
    const TransferResult written = WritePort(port_.Get(), bytes, wanted, constant == 0 ? -1 : constant);
    count = written.bytes;
    if (written.bytes > 0) {
        wroteSinceOpen_.store(true);
    }
    if (written.error != 0) {
        const HRESULT hr = PortResult(written.error);
        call.Error("CCOMIO::WriteSync -- WriteFile()", hr);
        return call.Return(hr);
    }
    if (written.bytes == 0) {
        call.Error("CCOMIO::WriteSync -- WaitForSingleObject() --> WAIT_OBJECT_0: 0 bytes written (TIMEOUT)",
                   kTimeout);
        return call.Return(kTimeout);
    }
    return call.Return(S_OK);
}

HRESULT CCOMIO::WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                            int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CCOMIO::WaitForData", 5);
    dataAvailable = false;
    if (!IsOpen()) {
        if (stateCount != nullptr) {
            *stateCount = 0;
        }
        return call.Return(ReportNotOpen(call, "CCOMIO::WaitForData -- connection not open"));
    }
    int32_t queued = 0;
    HRESULT hr = S_OK;
    uint32_t events = 0;
    if (const int error = QueuedInput(port_.Get(), queued)) {
        hr = PortResult(error);
        call.Error("CCOMIO::WaitForData -- ClearCommError()", hr);
    } else if (queued > 0) {
        call.Detail("CCOMIO::WaitForData --> already data in buffer");
        dataAvailable = true;
        return call.Return(TranslateState(0, states, stateCount));
    } else {
        hr = WaitForEvents(timeoutMs, cancel, events);
        if (hr == kDeviceGone) {
            call.Error("CCOMIO::WaitForData -- WaitCommEvent()", hr);
        }
        call.Detail("CCOMIO::WaitForData -- Event Flags", static_cast<int32_t>(events));
    }
    // Line errors need no clearing here: the counters they were seen by are only compared.
    // A break discards what was received before it, as the port's driver would.
    if (SUCCEEDED(hr) && (events & EV_BREAK) != 0 && tcflush(port_.Get(), TCIFLUSH) != 0) {
        hr = PortResult(errno);
    }
    if (FAILED(hr)) {
        if (stateCount != nullptr) {
            *stateCount = 0;
        }
        return call.Return(hr);
    }
    dataAvailable = (events & EV_RXCHAR) != 0;
    return call.Return(TranslateState(events, states, stateCount));
}

HRESULT CCOMIO::WaitForEvents(int32_t timeoutMs, platform::Event* cancel, uint32_t& events) {
    const int fd = port_.Get();
    const platform::Deadline deadline(timeoutMs);
    CSerialLineWatch watch(fd, *ops_);
    platform::FdWaitable port(fd, POLLIN);
    const std::array<platform::Waitable*, 2> objects{&port, cancel};
    const size_t objectCount = cancel != nullptr ? 2 : 1;
    for (;;) {
        const int remaining = deadline.RemainingMs();
        const int slice = remaining < 0 ? kLineSampleMs : std::min(remaining, kLineSampleMs);
        const uint32_t waited = platform::WaitForMultipleObjects(std::span(objects.data(), objectCount),
                                                                 static_cast<uint32_t>(slice));
        if (waited == platform::WAIT_OBJECT_0) {
            int32_t queued = 0;
            const bool hungUp = (port.ReadyEvents() & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            const int error = QueuedInput(fd, queued);
            if (error != 0 || (hungUp && queued == 0)) {
                return kDeviceGone;
            }
            events |= EV_RXCHAR;
            if (settings_.XoffLim != 0 && queued >= settings_.XoffLim) {
                events |= EV_RX80FULL;
            }
        } else if (waited == platform::WAIT_OBJECT_0 + 1) {
            return kCancelled;
        } else if (waited == platform::WAIT_FAILED) {
            return platform::HRESULT_FROM_WIN32(platform::GetLastError());
        } else if (waited != platform::WAIT_TIMEOUT) {
            return E_UNEXPECTED;
        }
        events = (events | watch.Changes()) & eventMask_;
        if (events != 0) {
            return S_OK;
        }
        if (deadline.RemainingMs() == 0) {
            return kTimeout;
        }
    }
}

HRESULT CCOMIO::TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CCOMIO::TranslateState", 5);
    if (stateCount == nullptr) {
        call.Error("CCOMIO::TranslateState -- pnCount == NULL", E_POINTER);
        return call.Return(E_POINTER);
    }
    const int32_t capacity = states != nullptr ? *stateCount : 0;
    *stateCount = CollectStates(kSerialEventTable, events, states, capacity);
    for (int32_t i = 0; i < *stateCount; ++i) {
        call.Detail("CCOMIO::TranslateState Flags Found", static_cast<int32_t>(states[i]));
    }
    return call.Return(S_OK);
}

HRESULT CCOMIO::GetState(uint32_t* states, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CCOMIO::GetState", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CCOMIO::GetState -- connection not open"));
    }
    if (stateCount == nullptr) {
        call.Error("CCOMIO::GetState -- pnCount == NULL", E_POINTER);
        return call.Return(E_POINTER);
    }
    const int32_t capacity = states != nullptr ? *stateCount : 0;
    *stateCount = 0;
    uint32_t status = 0;
    const int error = ops_->GetModemStatus(port_.Get(), status);
    if (error == ENOTTY) {
        return call.Return(S_OK); // a port without modem lines has no line states
    }
    if (error != 0) {
        const HRESULT hr = PortResult(error);
        call.Error("CCOMIO::GetState -- GetCommModemStatus()", hr);
        return call.Return(hr);
    }
    *stateCount = CollectStates(kSerialLineStatusTable, status, states, capacity);
    return call.Return(S_OK);
}

HRESULT CCOMIO::SetState(const uint32_t* states, int32_t count) {
    CTraceCall call(kDeviceTrace, "CCOMIO::SetState", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CCOMIO::SetState -- connection not open"));
    }
    if (states == nullptr && count > 0) {
        call.Error("CCOMIO::SetState -- pStates == NULL", E_POINTER);
        return call.Return(E_POINTER);
    }
    for (int32_t i = 0; i < count; ++i) {
        const auto function = SerialControlOf(states[i]);
        if (!function) {
            call.Error("CCOMIO::SetState -- Illegal state", E_INVALIDARG);
            return call.Return(E_INVALIDARG);
        }
        if (const int error = ops_->Control(port_.Get(), *function)) {
            const HRESULT hr = PortResult(error);
            call.Error("CCOMIO::SetState -- EscapeCommFunction()", hr);
            return call.Return(hr);
        }
    }
    return call.Return(S_OK);
}

HRESULT CCOMIO::GetHeldInput(int32_t& count) {
    CTraceCall call(kDeviceTrace, "CCOMIO::GetHeldInput", 5);
    count = 0;
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CCOMIO::GetHeldInput -- connection not open"));
    }
    if (const int error = QueuedInput(port_.Get(), count)) {
        const HRESULT hr = PortResult(error);
        call.Error("CCOMIO::GetHeldInput -- ClearCommError()", hr);
        return call.Return(hr);
    }
    return call.Return(S_OK);
}

HRESULT CCOMIO::ClearRXBuffer() {
    CTraceCall call(kDeviceTrace, "CCOMIO::ClearRXBuffer", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CCOMIO::ClearBuffer -- connection not open()"));
    }
    if (tcflush(port_.Get(), TCIFLUSH) != 0) {
        const HRESULT hr = PortResult(errno);
        call.Error("CCOMIO::ClearRXBuffer -- PurgeComm()", hr);
        return call.Return(hr);
    }
    return call.Return(S_OK);
}
