// A TCP listener on 127.0.0.1 that answers no further connection attempt, as a peer that is out of
// reach: listening with a backlog of 0, never accepting, its accept queue full.
#pragma once

#include "platform/files/UniqueFd.h"
#include "tests/support/TcpSocketTable.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

// Header only, so that the suites that build the connector tests' peer from its source need no
// library for it.
namespace testing_support {

// Fills the accept queue of the listener at `port` (backlog 0, never accepting) with connections,
// which the caller keeps for as long as the queue is to stay full: a further connection attempt then
// gets no answer and stays under way.
inline std::vector<platform::UniqueFd> FillAcceptQueue(uint16_t port) {
    // A listener with backlog 0 keeps one connection waiting; a few more attempts make sure the
    // queue is full, whatever the kernel's rounding. The last one is left unanswered.
    constexpr int kAttempts = 4;
    constexpr int kAnswerMs = 200;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::vector<platform::UniqueFd> queued;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        platform::UniqueFd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        pollfd entry{client.Get(), POLLOUT, 0};
        const bool answered = poll(&entry, 1, kAnswerMs) == 1;
        queued.push_back(std::move(client));
        if (!answered) {
            break;
        }
    }
    return queued;
}

// The connection attempts to `port` on this machine, from any process, that are waiting for an
// answer (their SYN sent, nothing back).
inline size_t AttemptsUnderWay(uint16_t port) {
    return TcpSocketsIn(kTcpSynSent, TcpEnd::Remote, port);
}

} // namespace testing_support
