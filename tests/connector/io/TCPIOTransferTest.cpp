#include "connector/io/TCPClientIO.h"
#include "platform/sync/Event.h"
#include "tests/connector/io/DeviceTraceFixture.h"
#include "tests/connector/io/DeviceWait.h"
#include "tests/connector/io/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace {

constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);

std::string Read(CBaseIO& device, int32_t capacity, int32_t timeoutMs, HRESULT& hr) {
    std::string buffer(static_cast<size_t>(capacity), '\0');
    int32_t count = capacity;
    hr = device.ReadSync(reinterpret_cast<uint8_t*>(buffer.data()), count, timeoutMs);
    buffer.resize(static_cast<size_t>(count));
    return buffer;
}

// A TCP client connected to a peer on 127.0.0.1.
class TCPIOTransfer : public DeviceTraceFixture {
protected:
    void SetUp() override {
        DeviceTraceFixture::SetUp();
        ASSERT_EQ(client_.Open(peer_.Target().c_str(), 5000, nullptr), S_OK);
        ASSERT_TRUE(peer_.Accept());
    }

    // Destroyed after the peer, which then answers the client's close at once.
    CTCPClientIO client_;
    CLoopbackPeer peer_;
};

TEST_F(TCPIOTransfer, ReadSyncRunsItsWholeTimeOutAndReturnsWhatCameAsSuccess) {
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peer_.Send("xyz");
    });
    HRESULT hr = E_FAIL;
    const auto start = std::chrono::steady_clock::now();
    const std::string got = Read(client_, 10, 500, hr);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    late.join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(got, "xyz");
    EXPECT_GE(elapsed, std::chrono::milliseconds(450));
    EXPECT_LT(elapsed, std::chrono::seconds(2));

    // A full buffer ends the read at once; nothing at all is the time-out.
    peer_.Send("abc");
    EXPECT_EQ(Read(client_, 3, 5000, hr), "abc");
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Read(client_, 3, 0, hr), "");
    EXPECT_EQ(hr, kTimeout);
}

TEST_F(TCPIOTransfer, WaitsReportWritabilityOnceThenDataAsStates) {
    const WaitOutcome first = Wait(client_, 5000);
    EXPECT_EQ(first.hr, S_OK);
    EXPECT_FALSE(first.data);
    EXPECT_EQ(first.states, std::vector<uint32_t>{2001});

    EXPECT_EQ(Wait(client_, 100).hr, kTimeout);

    // Bytes that end a wait report 2000. Under load the byte may be there before the wait begins
    // (reported without states, below): send until one wait ends by data.
    WaitOutcome data;
    for (int attempt = 0; attempt < 20 && data.states != std::vector<uint32_t>{2000}; ++attempt) {
        std::thread late([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            peer_.Send("d");
        });
        data = Wait(client_, 5000);
        late.join();
        EXPECT_EQ(data.hr, S_OK);
        EXPECT_TRUE(data.data);
        HRESULT hr = E_FAIL;
        Read(client_, 1, 1000, hr);
    }
    EXPECT_EQ(data.states, std::vector<uint32_t>{2000});

    // Bytes that are already there end the wait at once, without states.
    peer_.Send("q");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const WaitOutcome queued = Wait(client_, 5000);
    EXPECT_EQ(queued.hr, S_OK);
    EXPECT_TRUE(queued.data);
    EXPECT_TRUE(queued.states.empty());
    EXPECT_TRUE(HasLine("DevInfo ", "CTCPIO::WaitForData --> already data in buffer"));
}

TEST_F(TCPIOTransfer, AnUrgentByteIsReportedOnceAndDropped) {
    Wait(client_, 0); // the writability of the connection
    peer_.SendUrgent('!');
    const WaitOutcome urgent = Wait(client_, 5000);
    EXPECT_EQ(urgent.hr, S_OK);
    EXPECT_FALSE(urgent.data);
    EXPECT_EQ(urgent.states, std::vector<uint32_t>{2002});
    EXPECT_EQ(Wait(client_, 200).hr, kTimeout);
    peer_.Send("n");
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(client_, 1, 1000, hr), "n");
}

TEST_F(TCPIOTransfer, ACancelledWaitReportsNothing) {
    platform::Event cancel(platform::EventReset::Manual);
    cancel.Set();
    Wait(client_, 0);
    const WaitOutcome cancelled = Wait(client_, 5000, &cancel);
    EXPECT_EQ(cancelled.hr, kCancelled);
    EXPECT_FALSE(cancelled.data);
    EXPECT_TRUE(cancelled.states.empty());
}

TEST_F(TCPIOTransfer, WritesReachThePeerAndAGonePeerIsAnErrorNotASignal) {
    const std::string text = "hello";
    int32_t count = static_cast<int32_t>(text.size());
    EXPECT_EQ(client_.WriteSync(reinterpret_cast<const uint8_t*>(text.data()), count, 1000), S_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(peer_.Receive(5), "hello");

    // A host that left SIGPIPE at its default would be killed by a plain write to a reset peer.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    peer_.Reset();
    HRESULT hr = S_OK;
    for (int attempt = 0; attempt < 100 && hr == S_OK; ++attempt) {
        count = static_cast<int32_t>(text.size());
        hr = client_.WriteSync(reinterpret_cast<const uint8_t*>(text.data()), count, 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::signal(SIGPIPE, previous);
    EXPECT_TRUE(FAILED(hr));
}

TEST_F(TCPIOTransfer, LineStatesAreNoneAndSettingThemIsANoOp) {
    uint32_t states[10];
    int32_t count = 10;
    EXPECT_EQ(client_.GetState(states, &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(client_.GetState(states, nullptr), E_POINTER);
    const uint32_t set[] = {1202};
    EXPECT_EQ(client_.SetState(set, 1), S_OK);
    EXPECT_EQ(client_.ClearRXBuffer(), S_OK);

    peer_.Finish(); // the peer's answer to the close is there at once
    EXPECT_EQ(client_.Close(1000), S_OK);
    HRESULT hr = S_OK;
    Read(client_, 3, 0, hr);
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_TRUE(HasLine("DevError", "CTCPIO::ReadSync -- no device connected", "8000ffff"));
    count = 1;
    EXPECT_EQ(client_.WriteSync(reinterpret_cast<const uint8_t*>("x"), count, 0), E_UNEXPECTED);
    EXPECT_EQ(Wait(client_, 0).hr, E_UNEXPECTED);
    // Line states need no connection.
    EXPECT_EQ(client_.SetState(set, 1), S_OK);
}

} // namespace
