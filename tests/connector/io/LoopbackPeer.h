#pragma once

#include "platform/files/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The far end of a socket device under test: a TCP listener on 127.0.0.1 (an ephemeral port) and
// the one connection it accepted. The peer sends, ends its side (FIN), resets (RST), or holds the
// connection silently, never reading unless asked.
class CLoopbackPeer {
public:
    // The keep-alive options of a socket; -1 where an option could not be read.
    struct KeepAlive {
        int enabled = -1;
        int idleSeconds = -1;
        int intervalSeconds = -1;
        int probes = -1;
    };

    explicit CLoopbackPeer(int backlog = 1);

    uint16_t Port() const { return port_; }
    // "127.0.0.1:<port>", the device text of a TCP client.
    std::string Target() const;

    // Accepts the device's connection, waiting up to 5 s; false when none came.
    bool Accept();
    int Connection() const { return connection_.Get(); }

    void Send(const std::string& bytes);
    // One byte of urgent data.
    void SendUrgent(char byte);
    // Ends the peer's sending side: the device reads end of file after the bytes sent before.
    void Finish();
    // Closes with a reset (linger 0): the device's next read after the bytes sent before fails.
    void Reset();
    // Reads up to `count` bytes the device sent, waiting up to `timeout`.
    std::string Receive(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the device's end of the connection arrived within `timeout`.
    bool SeesEnd(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Fills the accept queue of a listener with backlog 0 with connections nobody accepts, so that
    // the next connection attempt never completes.
    void FillQueue();
    // Stops listening: the port is then closed.
    void StopListening() { listener_.Reset(); }

    // The keep-alive options of the device's end of the accepted connection: the one socket of
    // this process whose local address is the connection's far end. All -1 when none is found.
    KeepAlive DeviceKeepAlive() const;

    // A port on 127.0.0.1 where nothing listens.
    static uint16_t ClosedPort();
    // The number of open fds of this process.
    static size_t OpenFdCount();

private:
    platform::UniqueFd listener_;
    platform::UniqueFd connection_;
    std::vector<platform::UniqueFd> queued_;
    uint16_t port_ = 0;
};
