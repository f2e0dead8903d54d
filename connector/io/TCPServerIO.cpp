#include "connector/io/TCPServerIO.h"

#include "connector/io/DeviceTrace.h"
#include "connector/io/TcpNames.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/FdWait.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kCaller = "CTCPServerIO::DeviceOpen";
constexpr int kBacklog = 10;
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);

HRESULT SocketFailure(const CTraceCall& call, const char* text) {
    const HRESULT hr = platform::HRESULT_FROM_WIN32(platform::SocketErrorFromErrno(errno));
    call.Error(text, hr);
    return hr;
}

} // namespace

CTCPServerIO::~CTCPServerIO() {
    Close(1000);
}

HRESULT CTCPServerIO::DeviceOpen(const char* device, int32_t timeoutMs, const char* /*extra*/) {
    CTraceCall call(kDeviceTrace, kCaller, 4);
    const std::optional<HostService> target = SplitHostService(device);
    if (!target) {
        call.Error("CTCPServerIO::DeviceOpen -- service name is NULL", E_INVALIDARG);
        return call.Return(E_INVALIDARG);
    }
    uint16_t port = 0;
    HRESULT hr = ResolveTcpPort(target->service, port, call, kCaller);
    if (SUCCEEDED(hr)) {
        hr = Listen(port, call);
    }
    if (FAILED(hr)) {
        return call.Return(hr);
    }
    // The host's thread waits for the client, and the host cannot end while it waits.
    const platform::FdWait waited =
        platform::AwaitFd(listening_.Get(), POLLIN, platform::Deadline::EndingWithHost(timeoutMs));
    if (waited == platform::FdWait::TimeUp) {
        hr = kTimeout;
        call.Error("CTCPServerIO::DeviceOpen -- WSAWaitForMultipleEvents() --> ERROR_TIMEOUT", hr);
    } else if (waited == platform::FdWait::Failed) {
        hr = SocketFailure(call, "CTCPServerIO::DeviceOpen -- WSAWaitForMultipleEvents()");
    }
    if (waited != platform::FdWait::Ready) {
        listening_.Reset();
        return call.Return(hr);
    }
    platform::UniqueFd client(accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client.IsValid()) {
        hr = SocketFailure(call, "CTCPServerIO::DeviceOpen -- WSAAccept()");
        listening_.Reset();
        return call.Return(hr);
    }
    return call.Return(Attach(std::move(client), call));
}

HRESULT CTCPServerIO::Listen(uint16_t port, const CTraceCall& call) {
    platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsValid()) {
        return SocketFailure(call, "CTCPServerIO::DeviceOpen -- WSASocket()");
    }
    // A port whose last connection is still in TIME_WAIT would otherwise stay refused for a minute.
    const int on = 1;
    if (setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return SocketFailure(call, "CTCPServerIO::DeviceOpen -- setsockopt()");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return SocketFailure(call, "CTCPServerIO::DeviceOpen -- bind()");
    }
    if (listen(socket.Get(), kBacklog) != 0) {
        return SocketFailure(call, "CTCPServerIO::DeviceOpen -- listen()");
    }
    listening_ = std::move(socket);
    return S_OK;
}

HRESULT CTCPServerIO::Close(int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CTCPServerIO::Close", 4);
    HRESULT hr = CTCPIO::Close(timeoutMs);
    if (listening_.IsValid() && close(listening_.Release()) != 0) {
        const HRESULT closed = platform::HRESULT_FROM_WIN32(platform::SocketErrorFromErrno(errno));
        call.Error("CTCPServerIO::Close -- closesocket()", closed);
        hr = SUCCEEDED(hr) ? closed : hr;
    }
    return call.Return(hr);
}
