#pragma once

#include "platform/files/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <string>

// A pseudo-terminal standing in for a serial line: the device under test opens the slave by its
// path, the test plays the peer on the master. The test keeps a slave fd of its own open, so that
// closing the device does not hang the line up.
class CPseudoTerminal {
public:
    CPseudoTerminal();

    const std::string& SlavePath() const { return slavePath_; }
    int Slave() const { return slave_.Get(); }

    // Writes all bytes as the peer.
    void Send(const std::string& bytes);
    // Reads `count` bytes sent by the device, waiting up to `timeout`; fewer when it runs out.
    std::string Receive(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits (up to 10 s) until the device side has at least `count` bytes queued; false if not.
    bool WaitUntilQueued(int count);
    int Queued() const;
    // The peer goes away: the device's line hangs up.
    void CloseMaster() { master_.Reset(); }

private:
    platform::UniqueFd master_;
    platform::UniqueFd slave_;
    std::string slavePath_;
};
