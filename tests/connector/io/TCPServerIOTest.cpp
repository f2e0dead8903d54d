/*
 * Drives a TCP-server CIoHolder against a real client socket on the loopback interface. Open
 * blocks until a client connects or its time-out ends, so one test connects from a second thread
 * while the others let Open fail. After a successful open, ReadSync and WriteSync carry data over
 * the accepted connection. Results are checked by HRESULT and by the DevError line the fixture
 * records.
 */
#include "connector/io/IoHolder.h"
#include "tests/connector/io/DeviceTraceFixture.h"
#include "tests/connector/io/HostEndingCall.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/support/TcpSocketTable.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Connects to the server on 127.0.0.1 once it listens, trying for up to 5 s.
platform::UniqueFd ConnectWhenListening(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // 500 tries 10 ms apart give the 5 s. Connect is refused until Open listens, and each try
    // takes a fresh socket, which is closed when its UniqueFd leaves the loop.
    for (int attempt = 0; attempt < 500; ++attempt) {
        platform::UniqueFd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return client;
        }
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

using TCPServerIO = DeviceTraceFixture;

TEST_F(TCPServerIO, ServesOneClientBothWays) {
    const uint16_t port = CLoopbackPeer::ClosedPort();
    CIoHolder server;
    ASSERT_EQ(server.CreateIO(eHolderTCPServer), S_OK);
    platform::UniqueFd client;
    // Open blocks until a client arrives, so the client connects from another thread; that thread
    // is joined before either result is checked.
    std::thread connecting([&] { client = ConnectWhenListening(port); });
    const std::string device = "ignored-host:" + std::to_string(port);
    const HRESULT opened = server.Open(device.c_str(), 5000, nullptr);
    connecting.join();
    ASSERT_EQ(opened, S_OK);
    ASSERT_TRUE(client.IsValid());

    ASSERT_EQ(send(client.Get(), "ping", 4, 0), 4);
    uint8_t buffer[8] = {};
    // Set to the number of bytes wanted; after the call it is read as the number of bytes
    // received.
    int32_t count = 4;
    EXPECT_EQ(server.ReadSync(buffer, count, 1000), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(count)), "ping");
    count = 4;
    EXPECT_EQ(server.WriteSync(reinterpret_cast<const uint8_t*>("pong"), count, 1000), S_OK);
    char answer[4] = {};
    // MSG_WAITALL waits for all 4 bytes rather than returning the first chunk.
    EXPECT_EQ(recv(client.Get(), answer, sizeof answer, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(answer, 4), "pong");

    shutdown(client.Get(), SHUT_WR);
    EXPECT_EQ(server.Close(1000), S_OK);
    // The listening socket went with the close: the port is free again.
    CIoHolder again;
    ASSERT_EQ(again.CreateIO(eHolderTCPServer), S_OK);
    // A time-out here, rather than the bind failure a busy port gives, shows that the bind
    // succeeded, so Close released the port.
    EXPECT_EQ(again.Open(device.c_str(), 50, nullptr), static_cast<HRESULT>(0x800705B4));
}

TEST_F(TCPServerIO, NoClientIsATimeOutAndABusyPortABindFailure) {
    CIoHolder server;
    ASSERT_EQ(server.CreateIO(eHolderTCPServer), S_OK);
    const std::string free = ":" + std::to_string(CLoopbackPeer::ClosedPort());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Open(free.c_str(), 200, nullptr), static_cast<HRESULT>(0x800705B4));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(HasLine(
        "DevError", "CTCPServerIO::DeviceOpen -- WSAWaitForMultipleEvents() --> ERROR_TIMEOUT", "800705b4"));

    // The peer holds this port, so bind fails before any wait begins.
    CLoopbackPeer busy;
    const std::string taken = ":" + std::to_string(busy.Port());
    EXPECT_EQ(server.Open(taken.c_str(), 200, nullptr), static_cast<HRESULT>(0x80072740));
    EXPECT_TRUE(HasLine("DevError", "CTCPServerIO::DeviceOpen -- bind()", "80072740"));
    EXPECT_EQ(server.Open("no-colon", 200, nullptr), E_INVALIDARG);
}

// A wait for a client gives up once the host announces its end, as a time-out; in a process of its
// own, as the announcement holds for good.
TEST_F(TCPServerIO, AWaitForAClientEndsWithTheHost) {
    testing_support::RunInProcessOfItsOwn([&] {
        const uint16_t port = CLoopbackPeer::ClosedPort();
        CIoHolder server;
        ASSERT_EQ(server.CreateIO(eHolderTCPServer), S_OK);
        const std::string device = ":" + std::to_string(port);
        // The predicate holds once a socket listens on the port, so the host ends only while Open
        // is waiting; the 60 s limit is too long to end the wait first.
        EXPECT_EQ(ResultOnceTheHostEnds([&] { return server.Open(device.c_str(), 60000, nullptr); },
                                        [&] {
                                            return testing_support::TcpSocketsIn(
                                                       testing_support::kTcpListen,
                                                       testing_support::TcpEnd::Local, port) > 0;
                                        }),
                  static_cast<HRESULT>(0x800705B4));
        EXPECT_TRUE(HasLine("DevError",
                            "CTCPServerIO::DeviceOpen -- WSAWaitForMultipleEvents() --> ERROR_TIMEOUT",
                            "800705b4"));
        // The port is given up with the wait.
        EXPECT_EQ(
            testing_support::TcpSocketsIn(testing_support::kTcpListen, testing_support::TcpEnd::Local, port),
            0U);
    });
}

} // namespace
