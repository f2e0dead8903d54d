#include "tests/connector/io/LoopbackPeer.h"

#include "tests/support/FullAcceptQueue.h"

#include <arpa/inet.h>
#include <cerrno>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Throws with the current errno, so it must be called right after the failing call, before
// anything else can change errno.
void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + " failed: errno " + std::to_string(errno));
    }
}

// Gives -1 when getsockopt fails, matching KeepAlive's marker for an option that could not be
// read.
int SocketOption(int fd, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    return getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// True only when poll reports the one fd ready. A time-out (0) or an error (-1) gives false. The
// returned events are not checked, so POLLHUP or POLLERR also count as ready.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd entry{fd, events, 0};
    return poll(&entry, 1, static_cast<int>(timeout.count())) == 1;
}

} // namespace

// Binding port 0 lets the kernel choose the port; getsockname then reads the chosen port back.
CLoopbackPeer::CLoopbackPeer(int backlog) : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    Check(listener_.IsValid(), "socket");
    sockaddr_in address = Loopback(0);
    Check(bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    Check(listen(listener_.Get(), backlog) == 0, "listen");
    socklen_t size = sizeof address;
    Check(getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &size) == 0, "getsockname");
    port_ = ntohs(address.sin_port);
}

std::string CLoopbackPeer::Target() const {
    return "127.0.0.1:" + std::to_string(port_);
}

bool CLoopbackPeer::Accept() {
    if (!WaitFor(listener_.Get(), POLLIN, std::chrono::seconds(5))) {
        return false;
    }
    // No peer address is taken here; DeviceKeepAlive reads it later with getpeername.
    connection_ = platform::UniqueFd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    return connection_.IsValid();
}

void CLoopbackPeer::Send(const std::string& bytes) {
    // A short send also throws. MSG_NOSIGNAL turns a closed connection into an error instead of a
    // SIGPIPE.
    Check(send(connection_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
              static_cast<ssize_t>(bytes.size()),
          "send");
}

void CLoopbackPeer::SendUrgent(char byte) {
    Check(send(connection_.Get(), &byte, 1, MSG_OOB | MSG_NOSIGNAL) == 1, "send urgent");
}

void CLoopbackPeer::Finish() {
    Check(shutdown(connection_.Get(), SHUT_WR) == 0, "shutdown");
}

void CLoopbackPeer::Reset() {
    // Linger on with 0 s makes the close send a reset and drop any unsent data.
    const linger abort{1, 0};
    Check(setsockopt(connection_.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort) == 0, "SO_LINGER");
    connection_.Reset();
}

std::string CLoopbackPeer::Receive(size_t count, std::chrono::milliseconds timeout) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Loops until count bytes arrive or the deadline passes, recomputing the time left on each
    // pass. A recv of 0 (peer closed) or an error ends the loop early, returning whatever arrived.
    while (received.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitFor(connection_.Get(), POLLIN, left)) {
            break;
        }
        char buffer[4096];
        const ssize_t got =
            recv(connection_.Get(), buffer, std::min(sizeof buffer, count - received.size()), 0);
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
    return received;
}

// Drains whatever the device still sends and returns true on end of file or a receive error. It
// returns false only when the time runs out with the connection still open.
bool CLoopbackPeer::SeesEnd(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitFor(connection_.Get(), POLLIN, left)) {
            return false;
        }
        char buffer[4096];
        const ssize_t got = recv(connection_.Get(), buffer, sizeof buffer, 0);
        if (got <= 0) {
            return true;
        }
    }
}

void CLoopbackPeer::FillQueue() {
    queued_ = testing_support::FillAcceptQueue(port_);
}

CLoopbackPeer::KeepAlive CLoopbackPeer::DeviceKeepAlive() const {
    sockaddr_in device{};
    socklen_t size = sizeof device;
    if (getpeername(connection_.Get(), reinterpret_cast<sockaddr*>(&device), &size) != 0) {
        return {};
    }
    // Each entry's name is an fd number. Fds that are not sockets fail getsockname and are passed
    // over, the size check rules out non-IPv4 addresses, and the accepted fd itself is skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in local{};
        socklen_t localSize = sizeof local;
        if (fd != connection_.Get() &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
            localSize == sizeof local && SameAddress(local, device)) {
            return {SocketOption(fd, SOL_SOCKET, SO_KEEPALIVE), SocketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE),
                    SocketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), SocketOption(fd, IPPROTO_TCP, TCP_KEEPCNT)};
        }
    }
    return {};
}

uint16_t CLoopbackPeer::ClosedPort() {
    // The temporary peer closes its listener when it is destroyed at return, so nothing listens on
    // the returned port.
    CLoopbackPeer gone;
    return gone.Port();
}

size_t CLoopbackPeer::OpenFdCount() {
    size_t count = 0;
    // The count includes the fd that the directory iteration itself holds open, so only compare
    // counts taken this same way.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}
