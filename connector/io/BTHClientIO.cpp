/*
 * Opens an RFCOMM connection for the Bluetooth client. It gets a socket from the Bluetooth
 * operations, parses the device address, and takes the channel from `extra` or from a Serial Port
 * service search. It then starts the connect and leaves its completion and the socket's attachment
 * to CompleteConnect and Attach, which it shares with the TCP client. One deadline covers both the
 * search and the connect, and each failure is traced before it is returned.
 */
#include "connector/io/BTHClientIO.h"

#include "connector/io/BluetoothAddress.h"
#include "connector/io/DeviceTrace.h"
#include "connector/io/SocketConnect.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kCaller = "CBTHClientIO::DeviceOpen";
constexpr long kMaxChannel = 30;
constexpr HRESULT kInvalid = platform::HRESULT_FROM_WIN32(platform::WSAEINVAL);

} // namespace

// The default constructor uses the real Bluetooth stack.
CBTHClientIO::CBTHClientIO() : CBTHClientIO(std::make_unique<CBluetoothOps>()) {}

CBTHClientIO::CBTHClientIO(std::unique_ptr<CBluetoothOps> ops) : ops_(std::move(ops)) {}

HRESULT CBTHClientIO::DeviceOpen(const char* device, int32_t timeoutMs, const char* extra) {
    CTraceCall call(kDeviceTrace, kCaller, 4);
    // Created before anything else, so the service search and the connect draw on the same
    // time-out.
    const platform::Deadline deadline(timeoutMs);
    // UniqueFd closes the socket on every early return; only Attach takes it over.
    platform::UniqueFd socket(ops_->OpenSocket());
    if (!socket.IsValid()) {
        const HRESULT hr = platform::HRESULT_FROM_WIN32(platform::SocketErrorFromErrno(errno));
        call.Error("CBTHClientIO::DeviceOpen -- WSASocket()", hr);
        return call.Return(hr);
    }
    bdaddr_t address{};
    if (!ParseBluetoothAddress(device != nullptr ? device : "", address)) {
        call.Error("CBTHClientIO::DeviceOpen -- WSAStringToAddress()", kInvalid);
        return call.Return(kInvalid);
    }
    // strtol reads leading decimal digits, and text without any gives 0, which means search. For
    // example, "3" gives channel 3 and "x" gives 0.
    const long requested = extra != nullptr ? std::strtol(extra, nullptr, 10) : 0;
    // The range is checked on the long before narrowing to uint8_t, so 256 is refused rather than
    // wrapping to 0.
    if (requested < 0 || requested > kMaxChannel) {
        call.Error("CBTHClientIO::DeviceOpen -- WSAConnect() -- no RFCOMM channel", kInvalid);
        return call.Return(kInvalid);
    }
    auto channel = static_cast<uint8_t>(requested);
    if (channel == 0) {
        // Channel 0 means "the device's Serial Port service, wherever it is".
        const HRESULT hr = ops_->FindSerialPortChannel(address, deadline.RemainingMs(), channel);
        if (FAILED(hr)) {
            call.Error("CBTHClientIO::DeviceOpen -- WSAConnect() -- Serial Port service search", hr);
            return call.Return(hr);
        }
        call.Detail(("CBTHClientIO::DeviceOpen -- Serial Port service on channel " + std::to_string(channel))
                        .c_str());
    }
    const int started = ops_->Connect(socket.Get(), address, channel);
    const HRESULT hr = CompleteConnect(socket.Get(), started, deadline.RemainingMs(), call, kCaller);
    if (FAILED(hr)) {
        return call.Return(hr);
    }
    return call.Return(Attach(std::move(socket), call));
}
