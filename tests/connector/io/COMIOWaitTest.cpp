/*
 * Tests CCOMIO's WaitForData through the Wait helper: whether data is reported, which line states
 * come with it, and how a cancel event, a time-out or a vanished peer ends a wait. A CFakePortOps
 * supplies the modem status and line counters a pseudo-terminal lacks. Its onSample hook runs on
 * every counter sample, which lets a test act at a known point inside a wait. The counter tests
 * script a sample of zeros followed by a changed sample, and expect one state per changed counter
 * in a fixed order. The last test runs a receive loop on a thread and checks that the peer's
 * hang-up ends it without burning CPU.
 */
#include "connector/io/COMIO.h"
#include "platform/sync/Event.h"
#include "tests/connector/io/DeviceWait.h"
#include "tests/connector/io/FakePortOps.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr const char* kDefaultSettings =
    "baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off";
// Expected HRESULTs. Once the peer end is closed, every wait and transfer in the hang-up test
// returns kAccessDenied.
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);

// The serial port over a pseudo-terminal, with the fake standing in for the modem lines and event
// counters that a pseudo-terminal does not have.
class COMIOWait : public testing::Test {
protected:
    void SetUp() override {
        auto ops = std::make_unique<CFakePortOps>();
        fake_ = ops.get();
        port_ = std::make_unique<CCOMIO>(std::move(ops));
        ASSERT_EQ(port_->Open(pty_.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
    }

    CPseudoTerminal pty_;
    CFakePortOps* fake_ = nullptr;
    std::unique_ptr<CCOMIO> port_;
};

// Data queued before the wait is reported at once with no states, even though the wait has no
// limit.
TEST_F(COMIOWait, DataAlreadyQueuedIsReportedAtOnceWithoutStates) {
    pty_.Send("q");
    ASSERT_TRUE(pty_.WaitUntilQueued(1));
    const WaitOutcome outcome = Wait(*port_, -1);
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_TRUE(outcome.data);
    EXPECT_TRUE(outcome.states.empty());
}

TEST_F(COMIOWait, DataArrivingDuringTheWaitIsReceivedCharacter) {
    // The first sample of the line is taken once the wait has begun: the peer sends then.
    fake_->onSample = [this](int call) {
        if (call == 0) {
            pty_.Send("r");
        }
    };
    const WaitOutcome outcome = Wait(*port_, -1);
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_TRUE(outcome.data);
    EXPECT_EQ(outcome.states, std::vector<uint32_t>{1007});
}

TEST_F(COMIOWait, CancelEventEndsTheWait) {
    platform::Event cancel(platform::EventReset::Manual);
    // The event is already set before the wait: the result is cancelled, with no data and no
    // states.
    cancel.Set();
    const WaitOutcome set = Wait(*port_, -1, &cancel);
    EXPECT_EQ(set.hr, kCancelled);
    EXPECT_FALSE(set.data);
    EXPECT_TRUE(set.states.empty());

    // And a wait without limit that is already blocked.
    cancel.Reset();
    std::thread setter;
    // The first sample shows the wait is under way. The event is set from another thread, so the
    // wait must wake while blocked; the joinable check keeps later samples from starting a second
    // thread.
    fake_->onSample = [&](int) {
        if (!setter.joinable()) {
            setter = std::thread([&cancel] { cancel.Set(); });
        }
    };
    EXPECT_EQ(Wait(*port_, -1, &cancel).hr, kCancelled);
    setter.join();
}

TEST_F(COMIOWait, NothingHappeningTimesOut) {
    const WaitOutcome outcome = Wait(*port_, 30);
    EXPECT_EQ(outcome.hr, kTimeout);
    EXPECT_FALSE(outcome.data);
    EXPECT_TRUE(outcome.states.empty());
    // Time-out 0 with nothing there is also a time-out, not a success.
    EXPECT_EQ(Wait(*port_, 0).hr, kTimeout);
}

TEST(COMIOLineEvents, BecomeStatesInTableOrder) {
    struct Case {
        SerialLineCounters after;
        std::vector<uint32_t> states;
    };
    // Ring and CTS rise together; the expected {1001, 1005} also fixes the order in which the two
    // are listed.
    SerialLineCounters ring;
    ring.ring = 1;
    ring.cts = 1;
    SerialLineCounters lineBreak;
    lineBreak.brk = 1;
    SerialLineCounters errors;
    // The frame counter rises by 2 and DCD by 1, which gives {1006, 1003}: the list follows the
    // port's table order.
    errors.frame = 2;
    errors.dcd = 1;
    SerialLineCounters dsr;
    dsr.dsr = 5;
    const Case cases[] = {
        {ring, {1001, 1005}},
        {lineBreak, {1000}},
        {errors, {1006, 1003}},
        {dsr, {1002}},
    };
    for (const Case& c : cases) {
        // The first sample is taken when the wait begins, the second after its first poll.
        auto ops = std::make_unique<CFakePortOps>();
        // Zeros first, then c.after: each counter that rose between the two samples becomes a
        // state.
        ops->counterSamples = {SerialLineCounters{}, c.after};
        // Each case gets its own fake, port and pseudo-terminal, because the fake's sample index
        // never resets.
        CCOMIO port(std::move(ops));
        CPseudoTerminal pty;
        ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
        // 10000 ms is only a limit; the change is seen on the first poll, so the wait ends with
        // S_OK.
        const WaitOutcome outcome = Wait(port, 10000);
        EXPECT_EQ(outcome.hr, S_OK);
        EXPECT_FALSE(outcome.data);
        EXPECT_EQ(outcome.states, c.states);
    }
}

TEST(COMIOLineEvents, WithoutCountersModemStatusChangesAreSeen) {
    auto ops = std::make_unique<CFakePortOps>();
    CFakePortOps& fake = *ops;
    fake.modemStatus = MS_CTS_ON;
    // No counter samples are scripted, so GetLineCounters answers ENOTTY and changes come from the
    // modem status instead. On call 1, DSR and RING come on while CTS was already on, so only 1002
    // and 1005 are reported.
    fake.onSample = [&fake](int call) {
        if (call == 1) {
            fake.modemStatus = MS_CTS_ON | MS_DSR_ON | MS_RING_ON;
        }
    };
    CCOMIO port(std::move(ops));
    CPseudoTerminal pty;
    ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
    EXPECT_EQ(Wait(port, 10000).states, (std::vector<uint32_t>{1002, 1005}));
}

TEST_F(COMIOWait, TranslateStateNeedsACount) {
    uint32_t states[10];
    int32_t count = 10;
    // Like GetState, TranslateState fills the array and sets the count, and a null count pointer
    // is refused.
    EXPECT_EQ(port_->TranslateState(0x0041, states, &count), S_OK);
    EXPECT_EQ(std::vector<uint32_t>(states, states + count), (std::vector<uint32_t>{1007, 1000}));
    EXPECT_EQ(port_->TranslateState(0x0041, states, nullptr), E_POINTER);
}

// Measures only the calling thread's CPU time, so the main thread's sleep does not count.
double ThreadCpuSeconds() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
}

TEST(COMIOHangUp, PeerGoneEndsAReceiveLoopWithAccessDeniedAndNoSpinning) {
    CPseudoTerminal pty;
    CCOMIO port;
    ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
    platform::Event cancel(platform::EventReset::Manual);

    // A receive loop as listen mode runs it: wait, read what is there, until the device is gone.
    HRESULT ended = S_OK;
    std::string received;
    int rounds = 0;
    double cpuSeconds = 0;
    // The loop is capped at 10000 rounds, so a wait that kept returning at once ends the test
    // instead of hanging it.
    std::thread receiver([&] {
        const double start = ThreadCpuSeconds();
        for (; rounds < 10000; ++rounds) {
            WaitOutcome outcome = Wait(port, -1, &cancel);
            if (outcome.hr == kAccessDenied) {
                ended = outcome.hr;
                break;
            }
            if (outcome.data) {
                uint8_t buffer[64];
                int32_t count = 64;
                // A 1 ms time-out takes what the wait reported without blocking for more.
                const HRESULT hr = port.ReadSync(buffer, count, 1);
                if (hr == kAccessDenied) {
                    ended = hr;
                    break;
                }
                received.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(count));
            }
        }
        cpuSeconds = ThreadCpuSeconds() - start;
    });
    pty.Send("last words");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Closing the master end is the peer hanging up; the next wait or read then returns
    // kAccessDenied.
    pty.CloseMaster();
    receiver.join();

    EXPECT_EQ(ended, kAccessDenied);
    EXPECT_EQ(received, "last words");
    // Fewer than 10000 rounds shows the loop ended on the hang-up, not on its cap.
    EXPECT_LT(rounds, 10000);
    // Blocked in poll for about half a second; a loop that spun would have used most of it.
    EXPECT_LT(cpuSeconds, 0.25);

    // Every transfer of the gone device says so at once.
    uint8_t byte = 'x';
    int32_t count = 1;
    // After the hang-up, each transfer fails at once whatever its time-out, the -1 ones included.
    EXPECT_EQ(port.ReadSync(&byte, count, -1), kAccessDenied);
    count = 1;
    EXPECT_EQ(port.ReadSync(&byte, count, 0), kAccessDenied);
    count = 1;
    EXPECT_EQ(port.WriteSync(&byte, count, -1), kAccessDenied);
    EXPECT_EQ(Wait(port, -1).hr, kAccessDenied);
    // Close still succeeds on a device whose peer is gone.
    EXPECT_EQ(port.Close(0), S_OK);
}

} // namespace
