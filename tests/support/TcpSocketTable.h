// The kernel's table of this machine's TCP sockets (/proc/net/tcp), for tests that wait until a
// socket of the code under test is in a state (listening, its connection attempt under way).
// Header only, so that the suites that build the connector tests' peer from its source need no
// library for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// States as the table writes them.
inline constexpr const char* kTcpSynSent = "02";
inline constexpr const char* kTcpListen = "0A";

enum class TcpEnd { Local, Remote };

// The TCP sockets of this machine, of any process, in `state` whose `end` has `port`.
inline size_t TcpSocketsIn(const char* state, TcpEnd end, uint16_t port) {
    // "sl local_address rem_address st ...", addresses as hex "ADDR:PORT".
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    size_t count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, socketState;
        fields >> slot >> local >> remote >> socketState;
        const std::string& address = end == TcpEnd::Local ? local : remote;
        const size_t colon = address.find(':');
        if (colon != std::string::npos && std::stoul(address.substr(colon + 1), nullptr, 16) == port &&
            socketState == state) {
            ++count;
        }
    }
    return count;
}

} // namespace testing_support
