/*
 * Opens an IPv4 TCP client connection for CTCPIO. It splits the device string into host and
 * service and resolves the port and then the host. It connects without blocking and finishes
 * through the shared CompleteConnect wait, then turns keep-alive on if the extra parameter asks
 * for it. The socket is held in a UniqueFd that is moved into Attach only after the connection
 * succeeds.
 */
#include "connector/io/TCPClientIO.h"

#include "connector/io/DeviceTrace.h"
#include "connector/io/SocketConnect.h"
#include "connector/io/TcpNames.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

constexpr const char* kCaller = "CTCPClientIO::DeviceOpen";
// Probes after the idle time, one a second, as many as the platform's keep-alive sends by default.
constexpr int kKeepAliveInterval = 1;
constexpr int kKeepAliveProbes = 10;
constexpr long kKeepAliveMaxIdle = 32767;

// Keep-alive with `timeMs` of silence before the first probe, in whole seconds (at least one).
// Failures only cost the early notice of a dead peer, so they are traced and nothing more.
void SwitchKeepAliveOn(int fd, long timeMs, const CTraceCall& call) {
    // Rounds up to whole seconds and clamps the result to 1..32767. For example, 1500 ms gives
    // (1500+999)/1000 = 2 s, 200 ms gives 1 s, and -5000 ms gives -4, clamped to 1.
    const int idle = static_cast<int>(std::clamp((timeMs + 999) / 1000, 1L, kKeepAliveMaxIdle));
    const int on = 1;
    // The chain stops at the first setsockopt that fails, and the single trace line carries that
    // call's errno.
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveInterval, sizeof kKeepAliveInterval) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes) != 0) {
        call.Error("CTCPClientIO::DeviceOpen -- WSAIoctl() -- SIO_KEEPALIVE_VALS",
                   platform::HRESULT_FROM_WIN32(platform::SocketErrorFromErrno(errno)));
    }
}

} // namespace

HRESULT CTCPClientIO::DeviceOpen(const char* device, int32_t timeoutMs, const char* extra) {
    CTraceCall call(kDeviceTrace, kCaller, 4);
    const std::optional<HostService> target = SplitHostService(device);
    if (!target) {
        call.Error("CTCPClientIO::DeviceOpen -- service name is NULL", E_INVALIDARG);
        return call.Return(E_INVALIDARG);
    }
    // Non-blocking, so connect returns EINPROGRESS and CompleteConnect can enforce timeoutMs.
    platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsValid()) {
        const HRESULT hr = platform::HRESULT_FROM_WIN32(platform::SocketErrorFromErrno(errno));
        call.Error("CTCPClientIO::DeviceOpen -- WSASocket()", hr);
        return call.Return(hr);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    uint16_t port = 0;
    // If the port fails to resolve, the host lookup and the connect are skipped, and that HRESULT
    // is returned.
    HRESULT hr = ResolveTcpPort(target->service, port, call, kCaller);
    if (SUCCEEDED(hr)) {
        address.sin_port = htons(port);
        hr = ResolveHostAddress(target->host, address.sin_addr, call, kCaller);
    }
    if (SUCCEEDED(hr)) {
        const int started =
            connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0
                                                                                                    : errno;
        hr = CompleteConnect(socket.Get(), started, timeoutMs, call, kCaller);
    }
    if (FAILED(hr)) {
        return call.Return(hr);
    }
    // atol returns 0 for non-numeric text, so such a parameter means no keep-alive. A negative
    // value still turns keep-alive on, with a 1-second idle time.
    if (const long keepAliveMs = extra != nullptr ? std::atol(extra) : 0; keepAliveMs != 0) {
        SwitchKeepAliveOn(socket.Get(), keepAliveMs, call);
    }
    return call.Return(Attach(std::move(socket), call));
}
