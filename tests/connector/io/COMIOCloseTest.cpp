// Close lets what was written leave at the line's settings before it puts the found settings
// back. A pseudo-terminal hands written bytes to its peer at once or holds the writer, so it never
// has output queued; a UART's output queue is stood in for by the fake (CFakePortOps), the rest is
// the real line.
#include "connector/io/COMIO.h"
#include "connector/io/SerialTermios.h"
#include "tests/connector/io/FakePortOps.h"
#include "tests/connector/io/LineSettings.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);
constexpr const char* kFastLine =
    "baud=115200 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off";
constexpr const char* kXonXoffLine =
    "baud=115200 parity=N stop=1 data=8 xon=on odsr=off octs=off dtr=on rts=on idsr=off";

HRESULT Write(CCOMIO& port, const std::string& bytes, int32_t timeoutMs, int32_t& written) {
    written = static_cast<int32_t>(bytes.size());
    return port.WriteSync(reinterpret_cast<const uint8_t*>(bytes.data()), written, timeoutMs);
}

// Every byte written before Close reaches the peer, also when the peer reads only after the close:
// the UART still holds what was written, emptying it at the line's speed, and Close ends only once
// that queue has gone. The queue follows the clock, not the number of times it is asked.
TEST(COMIOClose, EveryByteWrittenBeforeCloseReachesThePeer) {
    CPseudoTerminal pty;
    auto ops = std::make_unique<CFakePortOps>();
    std::string bytes;
    // Less than a pseudo-terminal holds for a peer that does not read yet.
    for (int i = 0; bytes.size() < 4000; ++i) {
        bytes += std::to_string(i) + ",";
    }
    // 115200 baud with start and stop bits: 11.52 characters a millisecond, about 350 ms for all.
    Clock::time_point written{};
    const auto stillQueued = [&](Clock::time_point at) {
        const auto sent =
            std::chrono::duration_cast<std::chrono::milliseconds>(at - written).count() * 1152 / 100;
        return static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(bytes.size()) - sent));
    };
    ops->outputQueue = [&](int) { return stillQueued(Clock::now()); };
    CCOMIO port(std::move(ops));
    ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kFastLine), S_OK);
    int32_t count = 0;
    ASSERT_EQ(Write(port, bytes, 5000, count), S_OK);
    written = Clock::now();
    ASSERT_EQ(count, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(port.Close(60000), S_OK);
    EXPECT_EQ(stillQueued(Clock::now()), 0) << "Close ended while the UART was still sending";
    EXPECT_EQ(pty.Receive(bytes.size()), bytes);
}

// A UART still sending when Close begins: the settings change back only once its queue has gone,
// so every byte leaves at the speed it was written for.
TEST(COMIOClose, OutputLeavesAtTheWrittenSpeedBeforeTheSettingsGoBack) {
    CPseudoTerminal pty;
    const termios before = line_settings::Cook(pty.Slave());
    auto ops = std::make_unique<CFakePortOps>();
    int32_t queued = 3000;
    std::vector<uint32_t> speedsWhileQueued;
    ops->outputQueue = [&](int fd) {
        SerialLineConfig line{};
        EXPECT_EQ(SerialReadLineConfig(fd, &line), 0);
        if (queued > 0) {
            speedsWhileQueued.push_back(line.baudRate);
        }
        const int32_t now = queued;
        queued = std::max(0, queued - 500);
        return now;
    };
    CCOMIO port(std::move(ops));
    ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kFastLine), S_OK);
    EXPECT_EQ(port.Close(60000), S_OK);
    EXPECT_EQ(queued, 0) << "Close did not wait for the output queue to empty";
    EXPECT_EQ(speedsWhileQueued, std::vector<uint32_t>(6, 115200u));
    line_settings::ExpectSettings(pty.Slave(), before, "after the close");
}

// A line held back by flow control sends nothing: Close ends within its time-out all the same (or,
// given the host's long time-out, once nothing has left for a while), and the settings go back.
TEST(COMIOClose, CloseOfAHeldBackLineEndsWithinItsTimeOut) {
    struct Case {
        const char* name;
        bool uartQueue; // the fake's UART queue that never empties, else the real line after XOFF
        int32_t timeoutMs;
        HRESULT result;
        Clock::duration atLeast;
        Clock::duration below;
    };
    for (const Case& c : {
             Case{"UART held back, short time-out", true, 300, kTimeout, 300ms, 2s},
             Case{"UART held back, the host's time-out", true, 60000, kTimeout, 2s, 5s},
             Case{"peer sent XOFF", false, 300, S_OK, 0ms, 2s},
         }) {
        CPseudoTerminal pty;
        const termios before = line_settings::Cook(pty.Slave());
        auto ops = std::make_unique<CFakePortOps>();
        if (c.uartQueue) {
            ops->outputQueue = [](int) { return 1000; };
        }
        CCOMIO port(std::move(ops));
        ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, c.uartQueue ? kFastLine : kXonXoffLine), S_OK);
        if (!c.uartQueue) {
            pty.Send("\x13");
            int32_t written = 0;
            // Held back: nothing leaves once the XOFF has arrived.
            const auto heldBack = Clock::now() + 5s;
            while (Write(port, "x", 100, written) == S_OK && Clock::now() < heldBack) {
            }
            ASSERT_EQ(written, 0) << c.name << ": the line was not held back";
        }
        const auto start = Clock::now();
        EXPECT_EQ(port.Close(c.timeoutMs), c.result) << c.name;
        const auto took = Clock::now() - start;
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LT(took, c.below) << c.name;
        line_settings::ExpectSettings(pty.Slave(), before, c.name);
    }
}

// Once the driver's queue is empty, the characters the line's hardware still holds get their time
// on the line (a FIFO's worth at the line's speed) and no more. The settings go back only after
// that wait, and a transmitter that does not empty by then (its device holds the line back by flow
// control) is given up: its characters are discarded and the close reports the time-out.
TEST(COMIOClose, TheCharactersInTheHardwareGetTheirTimeOnTheLineAndNoMore) {
    // 128 characters of 12 bits at most at 2400 baud.
    constexpr auto kFifoTime = 640ms;
    constexpr const char* kSlowLine =
        "baud=2400 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off";
    enum class Transmitter { EmptiesSoon, NeverEmpties, CannotTell };
    struct Case {
        const char* name;
        Transmitter transmitter;
        HRESULT result;
        Clock::duration atLeast;
        Clock::duration below;
    };
    for (const Case& c : {
             Case{"the transmitter empties", Transmitter::EmptiesSoon, S_OK, 0ms, kFifoTime},
             Case{"the transmitter is held back", Transmitter::NeverEmpties, kTimeout, kFifoTime, 5s},
             Case{"the driver cannot tell", Transmitter::CannotTell, S_OK, kFifoTime, 5s},
         }) {
        CPseudoTerminal pty;
        const termios before = line_settings::Cook(pty.Slave());
        auto ops = std::make_unique<CFakePortOps>();
        std::vector<uint32_t> speedsWhileSending;
        if (c.transmitter != Transmitter::CannotTell) {
            ops->transmitterEmpty = [&, samples = 0](int fd) mutable {
                const bool empty = c.transmitter == Transmitter::EmptiesSoon && ++samples > 3;
                if (!empty) {
                    SerialLineConfig line{};
                    EXPECT_EQ(SerialReadLineConfig(fd, &line), 0);
                    speedsWhileSending.push_back(line.baudRate);
                }
                return empty;
            };
        }
        CCOMIO port(std::move(ops));
        ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kSlowLine), S_OK);
        int32_t written = 0;
        ASSERT_EQ(Write(port, "last words", 5000, written), S_OK);
        EXPECT_EQ(pty.Receive(10), "last words");
        const auto start = Clock::now();
        EXPECT_EQ(port.Close(60000), c.result) << c.name;
        const auto took = Clock::now() - start;
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LT(took, c.below) << c.name;
        if (c.transmitter != Transmitter::CannotTell) {
            EXPECT_FALSE(speedsWhileSending.empty()) << c.name;
            EXPECT_EQ(speedsWhileSending, std::vector<uint32_t>(speedsWhileSending.size(), 2400u)) << c.name;
        }
        line_settings::ExpectSettings(pty.Slave(), before, c.name);
    }
}

} // namespace
