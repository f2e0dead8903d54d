/*
 * Implements the Bluetooth operations with BlueZ sockets and SDP. OpenSocket and Connect wrap the
 * system calls and return a descriptor or an errno. FindSerialPortChannel opens a non-blocking SDP
 * session and waits, within the deadline, until its socket is writable. It then checks that the
 * connect succeeded and passes the session to SearchSerialPortChannel.
 */
#include "connector/io/BluetoothOps.h"

#include "connector/io/SerialPortSearch.h"
#include "connector/io/SocketConnect.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/FdWait.h"

#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);

struct SessionCloser {
    // The deleter closes the SDP session on every return path of FindSerialPortChannel.
    void operator()(sdp_session_t* session) const { sdp_close(session); }
};
using Session = std::unique_ptr<sdp_session_t, SessionCloser>;

} // namespace

int CBluetoothOps::OpenSocket() {
    return socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, BTPROTO_RFCOMM);
}

int CBluetoothOps::Connect(int fd, const bdaddr_t& device, uint8_t channel) {
    sockaddr_rc address{};
    address.rc_family = AF_BLUETOOTH;
    address.rc_bdaddr = device;
    address.rc_channel = channel;
    // Returns errno rather than -1, so the caller can tell EINPROGRESS on the non-blocking socket
    // from a real failure.
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
}

HRESULT CBluetoothOps::FindSerialPortChannel(const bdaddr_t& device, int32_t timeoutMs, uint8_t& channel) {
    const platform::Deadline deadline = platform::Deadline::EndingWithHost(timeoutMs);
    const bdaddr_t local{};
    Session session(sdp_connect(&local, &device, SDP_NON_BLOCKING));
    if (!session) {
        return ConnectFailureResult(errno);
    }
    const int fd = sdp_get_socket(session.get());
    // A writable socket means the non-blocking SDP connect has ended one way or the other;
    // ConnectError then gives its outcome, 0 for success.
    const platform::FdWait waited = platform::AwaitFd(fd, POLLOUT, deadline);
    if (waited == platform::FdWait::TimeUp) {
        return kTimeout;
    }
    if (waited == platform::FdWait::Failed) {
        return ConnectFailureResult(errno);
    }
    if (const int error = ConnectError(fd)) {
        return ConnectFailureResult(error);
    }
    return SearchSerialPortChannel(session.get(), deadline, channel);
}
