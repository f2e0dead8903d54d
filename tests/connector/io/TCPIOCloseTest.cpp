/*
 * Tests how a TCP client device meets the end of its connection: an orderly close or a reset by
 * the peer, the host's own Close, and a watcher thread that closes the device and calls OnClose
 * when nobody reads. Each fixture test opens the client to a loopback peer and accepts, then
 * drives the peer and checks read and wait results, IsOpen, the OnClose count held by a
 * CloseCounter and lines in the device trace. A last test races the three kinds of close and
 * checks that no file descriptor or thread is left behind.
 */
#include "connector/io/TCPClientIO.h"
#include "tests/connector/io/DeviceTraceFixture.h"
#include "tests/connector/io/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr HRESULT kPeerClosed = static_cast<HRESULT>(0x800704CA);
constexpr HRESULT kReset = static_cast<HRESULT>(0x80072746);
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);

// count goes in as the buffer's capacity and comes back as the number of bytes read, which sets
// the returned string's length; the result code goes out through hr.
std::string Read(CBaseIO& device, int32_t capacity, int32_t timeoutMs, HRESULT& hr) {
    std::string buffer(static_cast<size_t>(capacity), '\0');
    int32_t count = capacity;
    hr = device.ReadSync(reinterpret_cast<uint8_t*>(buffer.data()), count, timeoutMs);
    buffer.resize(static_cast<size_t>(count));
    return buffer;
}

// Polls every 5 ms; done is checked before the deadline, so a condition met on the last look still
// returns true.
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds timeout = 5s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Each entry of /proc/self/task is one thread of this process.
size_t ThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// A count once it stays the same for 100 ms (for at most two seconds).
size_t Steady(size_t (*count)()) {
    size_t last = count();
    for (int look = 0; look < 20; ++look) {
        std::this_thread::sleep_for(100ms);
        const size_t now = count();
        if (now == last) {
            break;
        }
        last = now;
    }
    return last;
}

// Counts the OnClose callbacks of the device.
struct CloseCounter {
    // The counter comes back as the context pointer given to SetCallbacks; the count is atomic
    // because the watcher thread calls OnClose while the test reads it.
    static void OnClose(void* counter) { ++static_cast<CloseCounter*>(counter)->count; }
    std::atomic<int> count{0};
};

class TCPIOClose : public DeviceTraceFixture {
protected:
    void SetUp() override {
        DeviceTraceFixture::SetUp();
        ASSERT_EQ(client_.Open(peer_.Target().c_str(), 5000, nullptr), S_OK);
        ASSERT_TRUE(peer_.Accept());
    }

    void Listen() { client_.SetCallbacks(nullptr, &CloseCounter::OnClose, &closes_); }

    CloseCounter closes_;
    // Destroyed after peer_ and before closes_, so the counter that the close callback writes to
    // outlives the client.
    CTCPClientIO client_;
    CLoopbackPeer peer_;
};

TEST_F(TCPIOClose, BytesBeforeThePeersCloseAreReadThenTheCloseIsReported) {
    Listen();
    peer_.Send("abc");
    peer_.Finish();
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(client_, 10, 1000, hr), "abc");
    EXPECT_EQ(hr, S_OK);
    Read(client_, 10, 1000, hr);
    EXPECT_EQ(hr, kPeerClosed);
    EXPECT_FALSE(client_.IsOpen());
    // A close reported to a reader closes the device once: the next read finds it closed with
    // E_UNEXPECTED, and the 100 ms pause checks that no second OnClose follows.
    Read(client_, 10, 0, hr);
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_TRUE(WaitUntil([&] { return closes_.count.load() == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(closes_.count.load(), 1);
}

TEST_F(TCPIOClose, BytesBeforeAResetAreReadThenTheResetIsReported) {
    Listen();
    peer_.Send("abcd");
    peer_.Reset();
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(client_, 10, 1000, hr), "abcd");
    EXPECT_EQ(hr, S_OK);
    Read(client_, 10, 1000, hr);
    EXPECT_EQ(hr, kReset);
    EXPECT_FALSE(client_.IsOpen());
    EXPECT_TRUE(WaitUntil([&] { return closes_.count.load() == 1; }));
}

TEST_F(TCPIOClose, AWaitMeetsThePeersCloseOnceTheBytesAreRead) {
    bool data = false;
    int32_t count = 10;
    uint32_t states[10];
    client_.WaitForData(0, nullptr, data, states, &count); // the writability of the connection
    peer_.Send("z");
    peer_.Finish();
    count = 10;
    EXPECT_EQ(client_.WaitForData(5000, nullptr, data, states, &count), S_OK);
    EXPECT_TRUE(data);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(client_, 10, 0, hr), "z");
    count = 10;
    // Once the byte is read, the wait meets the end of the stream, reports kPeerClosed with no
    // states and no data, and closes the device.
    EXPECT_EQ(client_.WaitForData(5000, nullptr, data, states, &count), kPeerClosed);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(data);
    EXPECT_FALSE(client_.IsOpen());
    EXPECT_TRUE(HasLine("DevError",
                        "CTCPIO::WaitForData -- WSAWaitForMultipleEvents() --> WSA_WAIT_EVENT_0 --> "
                        "WSAEnumNetworkEvents() --> connection already closed",
                        "800704ca"));
}

TEST_F(TCPIOClose, WithoutAReaderTheWatcherClosesAndCallsOnCloseOnce) {
    Listen();
    const auto start = std::chrono::steady_clock::now();
    peer_.Finish();
    ASSERT_TRUE(WaitUntil([&] { return closes_.count.load() == 1; }));
    // The watcher finds the close on its own within 1.5 s, without any read or wait from the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_FALSE(client_.IsOpen());
    EXPECT_TRUE(HasLine("DevInfo ", "CCheckTCPClosedThread::Command -- call OnClose"));
    // The first reader after it learns of the close, later ones find the device closed.
    HRESULT hr = E_FAIL;
    Read(client_, 10, 0, hr);
    EXPECT_EQ(hr, kPeerClosed);
    Read(client_, 10, 0, hr);
    EXPECT_EQ(hr, E_UNEXPECTED);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(closes_.count.load(), 1);

    // The device opens again.
    CLoopbackPeer next;
    // The callbacks set before stay in force across Close and Open, so this connection's end is
    // the second OnClose.
    ASSERT_EQ(client_.Open(next.Target().c_str(), 5000, nullptr), S_OK);
    ASSERT_TRUE(next.Accept());
    next.Send("again");
    EXPECT_EQ(Read(client_, 5, 1000, hr), "again");
    next.Finish();
    EXPECT_TRUE(WaitUntil([&] { return closes_.count.load() == 2; }));
}

TEST_F(TCPIOClose, APeersCloseIsReportedWhileItsBytesAreUnreadWhichStayReadable) {
    Listen();
    peer_.Send("late");
    peer_.Finish();
    ASSERT_TRUE(WaitUntil([&] { return closes_.count.load() == 1; }));
    // Unread bytes keep the device open even after the close was reported.
    EXPECT_TRUE(client_.IsOpen());
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(client_, 4, 0, hr), "late");
    EXPECT_EQ(hr, S_OK);
    // The reader meets the end next: the device closes, and the close is not reported again.
    EXPECT_EQ(Read(client_, 4, 0, hr), "");
    EXPECT_EQ(hr, kPeerClosed);
    EXPECT_FALSE(client_.IsOpen());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(closes_.count.load(), 1);
}

TEST_F(TCPIOClose, ACloseBeforeTheCallbacksAreSetIsReportedBySetCallbacks) {
    // The watcher reports the close after it closed, then ends.
    const size_t threads = ThreadCount();
    peer_.Finish();
    ASSERT_TRUE(WaitUntil([&] { return ThreadCount() == threads - 1; }));
    EXPECT_FALSE(client_.IsOpen());
    Listen();
    // The kept report is delivered inside SetCallbacks, since the count is already 1 when Listen
    // returns.
    EXPECT_EQ(closes_.count.load(), 1);

    // A Close drops a report still kept.
    CLoopbackPeer next;
    CloseCounter later;
    // With the callbacks cleared, the watcher keeps its report of this connection's end for a
    // later SetCallbacks.
    client_.SetCallbacks(nullptr, nullptr, nullptr);
    ASSERT_EQ(client_.Open(next.Target().c_str(), 5000, nullptr), S_OK);
    ASSERT_TRUE(next.Accept());
    next.Finish();
    ASSERT_TRUE(WaitUntil([&] { return ThreadCount() == threads - 1; }));
    client_.Close(0);
    client_.SetCallbacks(nullptr, &CloseCounter::OnClose, &later);
    EXPECT_EQ(later.count.load(), 0);
}

TEST_F(TCPIOClose, TheHostsCloseNeverWaitsLongForASilentPeer) {
    Listen();
    const auto start = std::chrono::steady_clock::now();
    // The peer never answers the close, so Close returns kTimeout long before its 60 s, still
    // leaves the device closed, and calls no OnClose because the host closed it.
    EXPECT_EQ(client_.Close(60000), kTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_FALSE(client_.IsOpen());
    EXPECT_TRUE(peer_.SeesEnd());
    EXPECT_TRUE(
        HasLine("DevError", "CTCPIO::Int_Close -- WSAWaitForMultipleEvents() --> WAIT_TIMEOUT", "800705b4"));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(closes_.count.load(), 0);
}

// Peer close, the host's Close and a waiting reader race; every round must end with the socket
// closed once, no fd and no thread left over, and at most one OnClose.
TEST(TCPIOCloseRace, PeerCloseHostCloseAndAReaderRaceSafely) {
    // A fixed seed repeats the same pauses and Finish or Reset choices on every run.
    std::mt19937 random(20);
    const auto round = [&random] {
        CloseCounter closes;
        {
            CTCPClientIO client;
            CLoopbackPeer peer;
            ASSERT_EQ(client.Open(peer.Target().c_str(), 5000, nullptr), S_OK);
            ASSERT_TRUE(peer.Accept());
            client.SetCallbacks(nullptr, &CloseCounter::OnClose, &closes);
            std::thread reader([&] {
                bool data = false;
                uint32_t states[10];
                for (;;) {
                    int32_t count = 10;
                    // The reader loops while waits succeed and reads what came with a 1 ms
                    // timeout; any failed wait, a timed-out one included, ends the thread, so it
                    // cannot wait past the round by more than about 2 s.
                    const HRESULT hr = client.WaitForData(2000, nullptr, data, states, &count);
                    if (hr == S_OK && data) {
                        uint8_t buffer[16];
                        int32_t got = sizeof buffer;
                        client.ReadSync(buffer, got, 1);
                    } else if (hr != S_OK) {
                        return;
                    }
                }
            });
            // A pause of 0 to 1999 µs shifts the host's Close against the peer's close from round
            // to round.
            const auto pause = std::chrono::microseconds(random() % 2000);
            peer.Send("data");
            if (random() % 2 == 0) {
                peer.Finish();
            } else {
                peer.Reset();
            }
            std::this_thread::sleep_for(pause);
            client.Close(1000);
            reader.join();
            EXPECT_FALSE(client.IsOpen());
        }
        // Checked after the client's scope, so OnClose calls made during its destruction count
        // too.
        EXPECT_LE(closes.count.load(), 1);
    };
    // A first round starts what the process keeps for itself (a sanitizer's own threads); a thread
    // that has been waited for may still be on its way out, so the counts are taken once steady.
    round();
    const size_t fds = Steady(&CLoopbackPeer::OpenFdCount);
    const size_t threads = Steady(&ThreadCount);
    // Stops after the first failure rather than running all 200 rounds.
    for (int i = 0; i < 200 && !testing::Test::HasFailure(); ++i) {
        round();
    }
    // Waited for, because closing descriptors and ending threads may lag behind the last round.
    EXPECT_TRUE(WaitUntil([&] { return CLoopbackPeer::OpenFdCount() == fds; }))
        << CLoopbackPeer::OpenFdCount();
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; })) << ThreadCount();
}

} // namespace
