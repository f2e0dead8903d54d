/*
 * Finishes a non-blocking connect and maps its errno to an HRESULT. CompleteConnect waits for
 * writability while the connect is under way. It then reads the socket's pending error through
 * ConnectError and passes any failure to ConnectFailureResult, which folds the no-peer errors into
 * one code. Each failure is traced through the caller's CTraceCall, prefixed with `caller`.
 */
#include "connector/io/SocketConnect.h"

#include "connector/trace/TraceCall.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/FdWait.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr HRESULT kNoPeer = platform::HRESULT_FROM_WIN32(platform::WSAEHOSTUNREACH);
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);

HRESULT SocketResult(int error) {
    return platform::HRESULT_FROM_WIN32(platform::SocketErrorFromErrno(error));
}

} // namespace

HRESULT ConnectFailureResult(int error) {
    switch (error) {
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ETIMEDOUT:
        return kNoPeer;
    default:
        return SocketResult(error);
    }
}

int ConnectError(int fd) {
    int error = 0;
    socklen_t size = sizeof error;
    // If getsockopt itself fails, its own errno is returned as the connect's error.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

HRESULT CompleteConnect(int fd, int started, int32_t timeoutMs, const CTraceCall& call,
                        const std::string& caller) {
    // A synchronous failure other than EINPROGRESS is final and skips the wait.
    if (started != 0 && started != EINPROGRESS) {
        call.Error((caller + " -- WSAConnect()").c_str(), SocketResult(started));
        return ConnectFailureResult(started);
    }
    if (started == EINPROGRESS) {
        switch (platform::AwaitFd(fd, POLLOUT, platform::Deadline::EndingWithHost(timeoutMs))) {
        case platform::FdWait::Ready:
            break;
        case platform::FdWait::TimeUp:
            call.Error((caller + " -- WSAWaitForMultipleEvents() --> ERROR_TIMEOUT").c_str(), kTimeout);
            return kTimeout;
        case platform::FdWait::Failed: {
            const HRESULT hr = SocketResult(errno);
            call.Error((caller + " -- WSAWaitForMultipleEvents()").c_str(), hr);
            return hr;
        }
        }
    }
    // Reached both after an immediate success and after the wait. Writability alone does not prove
    // success, because a refused attempt also makes the socket writable, so SO_ERROR decides.
    const int error = ConnectError(fd);
    if (error == 0) {
        return S_OK;
    }
    call.Error((caller + " -- WSAConnect()").c_str(), SocketResult(error));
    const HRESULT hr = ConnectFailureResult(error);
    if (hr == kNoPeer) {
        call.Error(
            (caller + " -- WSAWaitForMultipleEvents() --> WSA_WAIT_EVENT_0 -->select() RETURNS_0").c_str(),
            hr);
    }
    return hr;
}
