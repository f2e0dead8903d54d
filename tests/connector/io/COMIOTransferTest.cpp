/*
 * Tests CCOMIO's synchronous reads and writes over a pseudo-terminal with no fake, so bytes really
 * cross to the peer end that pty_ drives. The fixture opens the port in SetUp. Read and Write wrap
 * ReadSync and WriteSync, whose count is in-out: the capacity or length goes in, and the number of
 * bytes moved comes out. The tests pin down the time-out rules: 0 takes only what is queued, -1
 * waits for the whole count, and a positive value returns whatever arrived. ReadTimeoutInUse and
 * WriteTimeoutInUse report the time-out of the last call.
 */
#include "connector/io/COMIO.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr const char* kDefaultSettings =
    "baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off";
// What WriteSync returns when its time-out ends before anything more is accepted.
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);

class COMIOTransfer : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(port_.Open(pty_.SlavePath().c_str(), 60000, kDefaultSettings), S_OK); }

    // ReadSync into a string of what was read; the result in `hr`.
    std::string Read(int32_t capacity, int32_t timeoutMs, HRESULT& hr) {
        // Filled with 0x7f rather than zeros; the resize below then keeps only the bytes the read
        // reported.
        std::string buffer(static_cast<size_t>(capacity), '\x7f');
        int32_t count = capacity;
        hr = port_.ReadSync(reinterpret_cast<uint8_t*>(buffer.data()), count, timeoutMs);
        buffer.resize(static_cast<size_t>(count));
        return buffer;
    }

    HRESULT Write(const std::string& bytes, int32_t timeoutMs, int32_t& written) {
        written = static_cast<int32_t>(bytes.size());
        return port_.WriteSync(reinterpret_cast<const uint8_t*>(bytes.data()), written, timeoutMs);
    }

    CPseudoTerminal pty_;
    CCOMIO port_;
};

TEST_F(COMIOTransfer, ReadWithTimeOutZeroTakesOnlyWhatIsQueued) {
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(10, 0, hr), "");
    EXPECT_EQ(hr, S_OK);

    pty_.Send("abc");
    // Waits until all three bytes are in the port's input queue; otherwise a time-out-0 read would
    // race the peer and could get fewer.
    ASSERT_TRUE(pty_.WaitUntilQueued(3));
    // A capacity of 2 takes "ab" and leaves "c" queued for the next read.
    EXPECT_EQ(Read(2, 0, hr), "ab");
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Read(10, 0, hr), "c");
    EXPECT_EQ(hr, S_OK);
}

TEST_F(COMIOTransfer, ReadWithoutTimeOutWaitsForTheWholeCount) {
    // The peer sends in two pieces 100 ms apart, so a read that returned early would hold only
    // "12".
    std::thread peer([this] {
        pty_.Send("12");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty_.Send("345");
    });
    HRESULT hr = E_FAIL;
    // A time-out of -1 waits with no limit until all 5 bytes are in.
    const std::string read = Read(5, -1, hr);
    peer.join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(read, "12345");
}

TEST_F(COMIOTransfer, ReadWithTimeOutReturnsWhatArrivedWithoutError) {
    pty_.Send("xy");
    HRESULT hr = E_FAIL;
    // 10 bytes are asked for and 2 arrive: after 200 ms the read ends with "xy" and S_OK, not a
    // time-out error.
    EXPECT_EQ(Read(10, 200, hr), "xy");
    EXPECT_EQ(hr, S_OK);
}

TEST_F(COMIOTransfer, ReadWithTimeOutAndNothingArrivingSucceedsEmptyAfterTheTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(10, 100, hr), "");
    EXPECT_EQ(hr, S_OK);
    // It must not give up early (only a lower bound: a loaded machine may take longer).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
    // The time-out is recorded as in use even though nothing arrived.
    EXPECT_EQ(port_.ReadTimeoutInUse(), 100);
}

TEST_F(COMIOTransfer, ReadFillsTheUnusedBufferWithZeros) {
    pty_.Send("A");
    ASSERT_TRUE(pty_.WaitUntilQueued(1));
    // Nonzero fill, so the test can see ReadSync zero the part of the buffer it did not fill.
    uint8_t buffer[4] = {9, 9, 9, 9};
    int32_t count = 4;
    ASSERT_EQ(port_.ReadSync(buffer, count, 0), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer[0], 'A');
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[3], 0);
}

TEST_F(COMIOTransfer, BytesPassUnchangedBothWays) {
    // The explicit length of 10 keeps the leading NUL; CR, LF and 0xff are included so that any
    // translation on the line would show.
    const std::string bytes("\x00\r\n\xff\x11\x13 end", 10);
    int32_t written = 0;
    ASSERT_EQ(Write(bytes, 1000, written), S_OK);
    EXPECT_EQ(written, 10);
    EXPECT_EQ(pty_.Receive(bytes.size()), bytes);

    pty_.Send(bytes);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Read(10, 5000, hr), bytes);
    EXPECT_EQ(hr, S_OK);
}

TEST_F(COMIOTransfer, WriteThatCannotGetOutTimesOut) {
    // The peer reads nothing, so the line's buffer fills: a write with a time-out sends what fits.
    const std::string large(200000, 'w');
    int32_t written = 0;
    // With a 50 ms time-out, a partial write counts as success, and `written` tells how much fit.
    EXPECT_EQ(Write(large, 50, written), S_OK);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 200000);
    // Time-out 0 becomes the shortest time-out, 1 ms, in which nothing more fits.
    EXPECT_EQ(Write("more", 0, written), kTimeout);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(port_.WriteTimeoutInUse(), 1);
}

TEST_F(COMIOTransfer, TimeOutsInUseFollowTheLastCallsAndSurviveAReopen) {
    // 10000 ms is what the port reports before any transfer.
    EXPECT_EQ(port_.ReadTimeoutInUse(), 10000);
    EXPECT_EQ(port_.WriteTimeoutInUse(), 10000);
    HRESULT hr = E_FAIL;
    Read(1, 0, hr);
    int32_t written = 0;
    // The read with time-out 0 and the write with -1 both show up as 0 in use.
    Write("z", -1, written);
    EXPECT_EQ(port_.ReadTimeoutInUse(), 0);
    EXPECT_EQ(port_.WriteTimeoutInUse(), 0);
    // Reopening keeps the write time-out of the last call rather than going back to 10000.
    ASSERT_EQ(port_.Open(pty_.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
    EXPECT_EQ(port_.WriteTimeoutInUse(), 0);
}

TEST_F(COMIOTransfer, ClearRXBufferDiscardsWhatWasReceived) {
    pty_.Send("stale");
    ASSERT_TRUE(pty_.WaitUntilQueued(5));
    EXPECT_EQ(port_.ClearRXBuffer(), S_OK);
    // Queued() looks at the line itself, so the discard reaches the pseudo-terminal and not just a
    // buffer inside the port.
    EXPECT_EQ(pty_.Queued(), 0);
    pty_.Send("new");
    HRESULT hr = E_FAIL;
    // Only the bytes sent after the clear are read.
    EXPECT_EQ(Read(3, 5000, hr), "new");
}

} // namespace
