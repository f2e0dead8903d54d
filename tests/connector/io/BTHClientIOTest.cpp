/*
 * Tests CBTHClientIO over a fake Bluetooth stack, with no radio involved. CFakeBluetoothOps stands
 * in for socket creation, connecting and the serial-port service search, and records each request
 * in a FakeStack the test then inspects. CUnansweredBluetoothOps instead connects over TCP to a
 * peer whose queue is full, so the connection attempt never completes. The fixture builds the
 * device lazily over its own stack_. The tests cover address parsing, channel choice, failed
 * opens, data in both directions, the close callback and an attempt cut short when the host ends.
 */
#include "connector/io/BTHClientIO.h"
#include "connector/io/BluetoothAddress.h"
#include "connector/io/IoHolder.h"
#include "tests/connector/io/DeviceTraceFixture.h"
#include "tests/connector/io/HostEndingCall.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/support/FullAcceptQueue.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The results expected from Open when the channel or address is out of range, and the result the
// fake's search hands back when it finds no service.
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80072726);
constexpr HRESULT kNoPeer = static_cast<HRESULT>(0x80072751);

// What the fake Bluetooth stack was asked and what it answers.
struct FakeStack {
    // The test's end of the socket pair. Each OpenSocket replaces it, and resetting it closes that
    // end, which the device sees as the link closing.
    platform::UniqueFd peer;
    // Stays empty until Connect is called, so a test can tell that a failed Open never got as far
    // as connecting.
    std::optional<int> connectedChannel;
    bdaddr_t connectedAddress{};
    int searches = 0;
    // Each search returns searchResult and writes serviceChannel. The default of 7 is the channel
    // the searching cases below expect.
    HRESULT searchResult = S_OK;
    uint8_t serviceChannel = 7;
};

// The test machines have no Bluetooth: the fake hands out one end of a local socket pair as the
// RFCOMM link, whose other end the test plays, and answers the service search itself.
class CFakeBluetoothOps : public CBluetoothOps {
public:
    explicit CFakeBluetoothOps(FakeStack& stack) : stack_(stack) {}

    // The pair is non-blocking and already connected. The device gets ends[0], and the return of
    // -1 on failure matches socket().
    int OpenSocket() override {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
            return -1;
        }
        stack_.peer = platform::UniqueFd(ends[1]);
        return ends[0];
    }
    // Returns success at once because the pair is already connected. It only records what the
    // device asked for.
    int Connect(int /*fd*/, const bdaddr_t& device, uint8_t channel) override {
        stack_.connectedAddress = device;
        stack_.connectedChannel = channel;
        return 0;
    }
    HRESULT FindSerialPortChannel(const bdaddr_t& /*device*/, int32_t /*timeoutMs*/,
                                  uint8_t& channel) override {
        ++stack_.searches;
        channel = stack_.serviceChannel;
        return stack_.searchResult;
    }

private:
    FakeStack& stack_;
};

// A link that never comes up, where the test machines have no Bluetooth: the RFCOMM connection is a
// TCP attempt to a peer whose queue is full, which stays under way as one to a device out of reach
// does, and the device waits for it as for any other.
class CUnansweredBluetoothOps : public CBluetoothOps {
public:
    explicit CUnansweredBluetoothOps(uint16_t port) : port_(port) {}

    int OpenSocket() override { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }
    // Hands back errno rather than -1, so the caller sees why the non-blocking connect has not
    // finished and must wait for it.
    int Connect(int fd, const bdaddr_t& /*device*/, uint8_t /*channel*/) override {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    }

private:
    uint16_t port_;
};

class BTHClientIO : public DeviceTraceFixture {
protected:
    // Built on first use, so a test can set stack_ fields such as searchResult beforehand. stack_
    // is declared before device_, so device_ and its fake, which holds a reference to stack_, are
    // destroyed first.
    CBTHClientIO& Device() {
        if (!device_) {
            device_ = std::make_unique<CBTHClientIO>(std::make_unique<CFakeBluetoothOps>(stack_));
        }
        return *device_;
    }

    FakeStack stack_;
    std::unique_ptr<CBTHClientIO> device_;
};

TEST(BluetoothAddress, ReadsEitherCaseWithOrWithoutParenthesesInTheStacksByteOrder) {
    bdaddr_t address{};
    ASSERT_TRUE(ParseBluetoothAddress("00:11:22:33:44:5f", address));
    // The pairs are stored last first: "5f" becomes byte 0 and "00" becomes byte 5.
    const std::array<uint8_t, 6> expected{0x5F, 0x44, 0x33, 0x22, 0x11, 0x00};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), address.b));
    for (const char* good : {"AA:bb:CC:dd:EE:ff", "(00:11:22:33:44:55)"}) {
        EXPECT_TRUE(ParseBluetoothAddress(good, address)) << good;
    }
    for (const char* bad :
         {"", "00:11:22:33:44", "00-11-22-33-44-55", "00:11:22:33:44:5g", "(00:11:22:33:44:55",
          "00:11:22:33:44:55:66", " 00:11:22:33:44:55", "0:011:22:33:44:55"}) {
        EXPECT_FALSE(ParseBluetoothAddress(bad, address)) << bad;
    }
}

// Uses the real ops, so it runs only where the kernel refuses Bluetooth sockets with EAFNOSUPPORT.
// It checks how that refusal reaches the caller and the log.
TEST_F(BTHClientIO, WithoutBluetoothInTheKernelOpenFailsAsTheStackIsMissing) {
    const platform::UniqueFd probe(socket(AF_BLUETOOTH, SOCK_STREAM, BTPROTO_RFCOMM));
    if (probe.IsValid() || errno != EAFNOSUPPORT) {
        GTEST_SKIP() << "this kernel has Bluetooth; a real connection attempt would go out";
    }
    CIoHolder holder;
    ASSERT_EQ(holder.CreateIO(eHolderBTHClient), S_OK);
    EXPECT_EQ(holder.Open("00:11:22:33:44:55", 1000, "1"), static_cast<HRESULT>(0x8007273F));
    EXPECT_TRUE(HasLine("DevError", "CBTHClientIO::DeviceOpen -- WSASocket()", "8007273f"));
}

TEST_F(BTHClientIO, TheChannelIsGivenOrFoundByTheSerialPortServiceSearch) {
    struct Case {
        const char* service;
        HRESULT result;
        int searches;
        std::optional<int> channel;
    };
    // A service of 5 or 30 is used directly as the channel with no search. "0", an empty string or
    // null triggers one search and takes the fake's 7. Both 31 and -1 fail before any search or
    // connect.
    const Case cases[] = {
        {"5", S_OK, 0, 5},
        {"30", S_OK, 0, 30},
        {"0", S_OK, 1, 7},
        {"", S_OK, 1, 7},
        {nullptr, S_OK, 1, 7},
        {"31", kInvalid, 0, std::nullopt},
        {"-1", kInvalid, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeStack stack;
        // Each case gets a fresh stack, so the search count and the channel start empty.
        CBTHClientIO device(std::make_unique<CFakeBluetoothOps>(stack));
        EXPECT_EQ(device.Open("(00:11:22:33:44:55)", 1000, c.service), c.result) << c.service;
        EXPECT_EQ(stack.searches, c.searches) << c.service;
        EXPECT_EQ(stack.connectedChannel, c.channel) << c.service;
        EXPECT_EQ(device.IsOpen(), c.result == S_OK);
        stack.peer.Reset(); // the peer answers the close at once
    }
}

TEST_F(BTHClientIO, AMissingServiceOrABadAddressFailsTheOpen) {
    // A failed search's result comes back unchanged and nothing is connected. The same device then
    // rejects a five-pair address, so a failed Open leaves it usable.
    stack_.searchResult = kNoPeer;
    EXPECT_EQ(Device().Open("00:11:22:33:44:55", 1000, "0"), kNoPeer);
    EXPECT_FALSE(Device().IsOpen());
    EXPECT_FALSE(stack_.connectedChannel);

    EXPECT_EQ(Device().Open("00:11:22:33:44", 1000, "1"), kInvalid);
    EXPECT_TRUE(HasLine("DevError", "CBTHClientIO::DeviceOpen -- WSAStringToAddress()", "80072726"));
    EXPECT_FALSE(stack_.connectedChannel);
}

TEST_F(BTHClientIO, TheLinkCarriesDataBothWaysAndItsCloseIsReported) {
    ASSERT_EQ(Device().Open("00:11:22:33:44:55", 1000, "3"), S_OK);
    const std::array<uint8_t, 6> expected{0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
    // The fake saw the address in the same reversed byte order the parser produces.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stack_.connectedAddress.b));
    std::atomic<int> closes{0};
    // No data callback is set. The close callback increments the counter passed as its context,
    // which is atomic because the test polls it while the close is reported.
    Device().SetCallbacks(
        nullptr, [](void* count) { ++*static_cast<std::atomic<int>*>(count); }, &closes);

    int32_t count = 3;
    EXPECT_EQ(Device().WriteSync(reinterpret_cast<const uint8_t*>("out"), count, 1000), S_OK);
    char got[3] = {};
    EXPECT_EQ(read(stack_.peer.Get(), got, sizeof got), 3);
    EXPECT_EQ(std::string(got, 3), "out");

    ASSERT_EQ(write(stack_.peer.Get(), "in", 2), 2);
    uint8_t buffer[2] = {};
    count = 2;
    EXPECT_EQ(Device().ReadSync(buffer, count, 1000), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "in");

    // Closing the peer end is the close the device must report. The loop waits at most 300 × 10 ms
    // = 3 s, and exactly one report is expected.
    stack_.peer.Reset();
    for (int wait = 0; wait < 300 && closes.load() == 0; ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(closes.load(), 1);
    EXPECT_FALSE(Device().IsOpen());
}

// The connection attempt under way gives up once the host announces its end, as the TCP client's
// does; in a process of its own, as the announcement holds for good.
TEST_F(BTHClientIO, AConnectionUnderWayEndsWithTheHost) {
    testing_support::RunInProcessOfItsOwn([&] {
        // With the peer's queue full, the attempt stays under way. The count taken beforehand lets
        // the second lambda detect that the device's own attempt has begun. The 60000 ms time-out
        // is long enough that only the host's ending can finish Open in time.
        CLoopbackPeer peer(0);
        peer.FillQueue();
        CBTHClientIO device(std::make_unique<CUnansweredBluetoothOps>(peer.Port()));
        const size_t attempts = testing_support::AttemptsUnderWay(peer.Port());
        EXPECT_EQ(
            ResultOnceTheHostEnds([&] { return device.Open("00:11:22:33:44:55", 60000, "3"); },
                                  [&] { return testing_support::AttemptsUnderWay(peer.Port()) > attempts; }),
            static_cast<HRESULT>(0x800705B4));
        EXPECT_FALSE(device.IsOpen());
        EXPECT_TRUE(HasLine("DevError",
                            "CBTHClientIO::DeviceOpen -- WSAWaitForMultipleEvents() --> ERROR_TIMEOUT",
                            "800705b4"));
    });
}

} // namespace
