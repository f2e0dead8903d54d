#include "connector/listen/ReceiveThread.h"

#include "connector/io/IdlePause.h"
#include "connector/io/IoHolder.h"
#include "connector/listen/ListenTrace.h"
#include "connector/listen/Terminator.h"
#include "platform/errors/WinError.h"
#include "platform/text/CodePageConversion.h"

#include <string_view>

namespace {

constexpr int32_t kReadTimeoutMs = 1;
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
constexpr HRESULT kCancelled = platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED);

} // namespace

HRESULT CReceiveThread::PreCommand() {
    activeCodePage_ = codePage_;
    return S_OK;
}

void CReceiveThread::Command() {
    bool dataAvailable = false;
    uint32_t states[kStateCapacity] = {};
    int32_t stateCount = kStateCapacity;
    HRESULT error = S_OK;
    const HRESULT waited =
        device_.WaitForData(-1, &Terminator().TerminateEvent(), dataAvailable, states, &stateCount);
    if (waited == E_ACCESSDENIED) {
        error = waited;
    } else if (SUCCEEDED(waited)) {
        if (stateCount > 0) {
            CDWORDArray reported;
            reported.Init(states, stateCount);
            states_.Push(std::move(reported));
        }
        if (dataAvailable) {
            int32_t count = kMaxPacketSize;
            const HRESULT read = device_.ReadSync(buffer_.data(), count, kReadTimeoutMs);
            if (FAILED(read) && read != kTimeout) {
                error = read;
            } else if (count > 0 && !Terminator().IsTerminating()) {
                WriteToQueue(std::span(buffer_.data(), static_cast<size_t>(count)));
            }
        }
    } else if (waited != kTimeout && waited != kCancelled) {
        PauseWithoutData();
    }
    if (FAILED(error)) {
        errors_.Push(error);
        SetRunning(false);
        TraceListenError("CReceiveThread::Command -- Error when receiving data (in listen mode)", error);
    }
}

void CReceiveThread::PauseWithoutData() {
    IdlePause(-1, &Terminator().TerminateEvent());
}

void CReceiveThread::WriteToQueue(std::span<const uint8_t> bytes) {
    TraceListenInfo("CReceiveThread::WriteToQueue -- Data received:", 0, 3);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::u16string converted = platform::MultiByteToUtf16(activeCodePage_, text).value_or(u"");
    data_.Push(ComBstr(converted));
}
