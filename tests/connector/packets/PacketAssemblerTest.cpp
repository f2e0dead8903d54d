/*
 * Checks MakePacketRules and CPacketAssembler through AssemblyRun, which replays a script of timed
 * device steps (bytes, line states, failed reads or waits) on its own thread and records what is
 * handed on. Each test builds rules, lets the run produce packets or end, stops it, and compares
 * packet bytes, the order of packets, states and errors, and timings from the device's clock.
 * Timing checks allow a few milliseconds below the nominal time-out.
 */
#include "tests/connector/packets/AssemblyRun.h"

#include "platform/errors/WinError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Script = CScriptedDevice;
using Outcome = CPacketAssembler::Outcome;
using Strings = std::vector<std::string>;
using std::chrono::milliseconds;

constexpr HRESULT kRemoved = E_ACCESSDENIED;
constexpr HRESULT kGenFailure = platform::HRESULT_FROM_WIN32(31);
constexpr HRESULT kPeerClosed = static_cast<HRESULT>(0x800704CA);

// A negative timeout asks for last-delimiter mode: -500 becomes a 500 ms time-out with that mode
// set. The delimiter is in escaped form, and an empty one turns cutting by delimiter off.
PacketRules Rules(int32_t noOfBytes, int32_t timeout, bool infinite, std::string_view delimiter,
                  bool include = false) {
    return MakePacketRules(noOfBytes, static_cast<uint32_t>(timeout < 0 ? -timeout : timeout), timeout < 0,
                           infinite, delimiter, !delimiter.empty(), include);
}

milliseconds Since(AssemblyRun::Clock::time_point from, AssemblyRun::Clock::time_point to) {
    return std::chrono::duration_cast<milliseconds>(to - from);
}

TEST(PacketRulesTest, TakesTheControlsSettings) {
    // NoOfBytes 0 gives the 64000-byte cap and sets infinite although false was passed, and
    // "\\x0d\\x0a" unescapes to CR LF.
    PacketRules rules = MakePacketRules(0, 1000, false, false, "\\x0d\\x0a", true, false);
    EXPECT_EQ(rules.maxPacketSize, 64000);
    EXPECT_TRUE(rules.infinite); // NoOfBytes 0 cuts only by a full buffer
    EXPECT_EQ(rules.delimiter, (std::vector<uint8_t>{'\r', '\n'}));
    EXPECT_FALSE(rules.lastDelimiterMode);

    // 70000 is capped at 64000; with a size given, infinite stays false as passed.
    rules = MakePacketRules(70000, 500, true, false, "\\t", true, true);
    EXPECT_EQ(rules.maxPacketSize, 64000);
    EXPECT_FALSE(rules.infinite);
    EXPECT_TRUE(rules.lastDelimiterMode);
    EXPECT_TRUE(rules.includeDelimiter);
    EXPECT_EQ(rules.timeoutMs, 500u);

    // No delimiter: neither cutting by it nor last-delimiter mode.
    EXPECT_TRUE(MakePacketRules(100, 500, true, false, "", true, false).delimiter.empty());
    EXPECT_FALSE(MakePacketRules(100, 500, true, false, "", true, false).lastDelimiterMode);
    EXPECT_TRUE(MakePacketRules(100, 500, true, false, "\\r", false, false).delimiter.empty());
    EXPECT_FALSE(MakePacketRules(100, 500, true, false, "\\r", false, false).lastDelimiterMode);
    // "\\\\" unescapes to a single backslash.
    EXPECT_EQ(MakePacketRules(100, 500, false, false, "\\\\", true, false).delimiter,
              std::vector<uint8_t>{'\\'});
}

struct DelimiterCase {
    bool include;
    Strings packets;
};

TEST(PacketAssemblerTest, SeveralDelimitersInOneReadGiveSeveralPacketsAndTheRestWaitsForTheTimeOut) {
    const DelimiterCase cases[] = {
        {false, {"AB", "CD", "EF"}},
        {true, {"AB\r\n", "CD\r\n", "EF"}},
    };
    for (const DelimiterCase& c : cases) {
        // With 100-byte packets, a CR LF delimiter and a 1000 ms time-out, one read yields AB and
        // CD at once and EF after the time-out. With include true each delimiter stays on its
        // packet; EF has none to keep.
        AssemblyRun run(Rules(100, 1000, false, "\\x0d\\x0a", c.include),
                        {Script::Bytes(0, "AB\r\nCD\r\nEF")});
        ASSERT_TRUE(run.WaitForPackets(3));
        run.Stop();
        EXPECT_EQ(run.PacketBytes(), c.packets);
        const auto& packets = run.Packets();
        // CD went out right after AB, without waiting for the device again.
        EXPECT_EQ(packets[1].waitsBefore, packets[0].waitsBefore);
        // EF waited for the time-out, counted from the start of its assembly.
        EXPECT_GE(Since(packets[1].at, packets[2].at), milliseconds(990));
    }
}

TEST(PacketAssemblerTest, AFullBufferIsOnePacketUnlessItHoldsADelimiter) {
    {
        // With 4-byte packets and no delimiter, ABCD is cut at once. The infinite setting means EF
        // is held until GH arrives 200 ms later and fills the buffer.
        AssemblyRun run(Rules(4, 0, true, ""), {Script::Bytes(0, "ABCDEF"), Script::Bytes(200, "GH")});
        ASSERT_TRUE(run.WaitForPackets(2));
        run.Stop();
        // EF waited for two more bytes.
        EXPECT_EQ(run.PacketBytes(), (Strings{"ABCD", "EFGH"}));
    }
    {
        // The delimiter within the first four bytes cuts AB before the buffer fills, and CD
        // follows when the 300 ms time-out runs out.
        AssemblyRun run(Rules(4, 300, false, "\\r\\n"), {Script::Bytes(0, "AB\r\nCD")});
        ASSERT_TRUE(run.WaitForPackets(2));
        run.Stop();
        EXPECT_EQ(run.PacketBytes(), (Strings{"AB", "CD"}));
    }
    {
        // The delimiter split by the full buffer does not count.
        AssemblyRun run(Rules(4, 200, false, "\\r\\n"), {Script::Bytes(0, "ABC\r\nX")});
        ASSERT_TRUE(run.WaitForPackets(2));
        run.Stop();
        // The buffer fills at ABC\r before the \n is seen, so the packet is cut at four bytes. The
        // \n then starts the next packet, which the 200 ms time-out ends as \nX.
        EXPECT_EQ(run.PacketBytes(), (Strings{"ABC\r", "\nX"}));
    }
}

TEST(PacketAssemblerTest, NoOfBytesZeroCutsOnlyByAFullBufferOf64000Bytes) {
    std::string bytes;
    // The input is 128010 bytes: two full 64000-byte packets and 10 bytes over.
    for (int i = 0; i < 2 * 64000 + 10; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    // NoOfBytes 0 makes the rules infinite, so the 10 ms time-out does not cut the last 10 bytes.
    AssemblyRun run(Rules(0, 10, false, ""), {Script::Bytes(0, bytes)});
    ASSERT_TRUE(run.WaitForPackets(2));
    run.Stop();
    ASSERT_EQ(run.Packets().size(), 2u); // the last 10 bytes wait for more
    EXPECT_EQ(run.Packets()[0].bytes, bytes.substr(0, 64000));
    EXPECT_EQ(run.Packets()[1].bytes, bytes.substr(64000, 64000));
}

TEST(PacketAssemblerTest, AdjacentDelimitersGiveNoEmptyPacket) {
    const DelimiterCase cases[] = {
        {false, {"A", "B"}},
        {true, {"A\r\n", "\r\n", "B\r\n"}},
    };
    for (const DelimiterCase& c : cases) {
        // Without include, the empty record between the two CR LF pairs is dropped. With include,
        // it comes out as a packet holding just the delimiter, which gives three packets.
        AssemblyRun run(Rules(100, 5000, false, "\\r\\n", c.include), {Script::Bytes(0, "A\r\n\r\nB\r\n")});
        ASSERT_TRUE(run.WaitForPackets(c.packets.size()));
        run.Stop();
        EXPECT_EQ(run.PacketBytes(), c.packets);
    }
}

TEST(PacketAssemblerTest, ADelimiterSplitBetweenReadsIsFound) {
    // The CR ending one read and the LF starting the next are joined into one delimiter, and so
    // are CD's CR and the final lone LF.
    AssemblyRun run(Rules(100, 5000, false, "\\r\\n"),
                    {Script::Bytes(0, "AB\r"), Script::Bytes(50, "\nCD\r"), Script::Bytes(50, "\n")});
    ASSERT_TRUE(run.WaitForPackets(2));
    run.Stop();
    EXPECT_EQ(run.PacketBytes(), (Strings{"AB", "CD"}));
}

TEST(PacketAssemblerTest, LastDelimiterModeDeliversTheLastRecordAfterAQuietTimeOut) {
    // Whatever Timeout_Infinite says: the negative time-out asks for it.
    for (const bool infinite : {false, true}) {
        // Records arrive 100 ms apart, and only the last, 12.7, is delivered once 500 ms pass with
        // no more data after the third step.
        AssemblyRun run(
            Rules(100, -500, infinite, "\\r\\n"),
            {Script::Bytes(0, "12.5\r\n"), Script::Bytes(100, "12.6\r\n"), Script::Bytes(100, "12.7\r\n")});
        ASSERT_TRUE(run.WaitForPackets(1));
        run.Stop();
        EXPECT_EQ(run.PacketBytes(), Strings{"12.7"}) << infinite;
        EXPECT_GE(Since(*run.Device().PlayedAt(2), run.Packets()[0].at), milliseconds(495)) << infinite;
    }
}

TEST(PacketAssemblerTest, TheTimeOutCountsFromTheFirstByteNotFromTheLast) {
    // B arrives at 800 ms, inside the 1000 ms window that opened with A, so both go into one
    // packet cut near 1000 ms.
    AssemblyRun run(Rules(100, 1000, false, ""), {Script::Bytes(0, "A"), Script::Bytes(800, "B")});
    ASSERT_TRUE(run.WaitForPackets(1));
    run.Stop();
    EXPECT_EQ(run.PacketBytes(), Strings{"AB"});
    const milliseconds took = Since(*run.Device().PlayedAt(0), run.Packets()[0].at);
    EXPECT_GE(took, milliseconds(990));
    // A wait of the full time-out after B would have ended near 1800 ms.
    EXPECT_LT(took, milliseconds(1700));
}

TEST(PacketAssemblerTest, AZeroTimeOutDeliversWhatArrivedWithoutPollingTheDeviceWithoutPause) {
    // With a zero, non-infinite time-out ABC goes out as it arrives. ShortestWaitMs of at least 1
    // shows the assembler never asked the device for a wait of 0 ms.
    AssemblyRun run(Rules(100, 0, false, ""), {Script::Bytes(20, "ABC")});
    ASSERT_TRUE(run.WaitForPackets(1));
    run.Stop();
    EXPECT_EQ(run.PacketBytes(), Strings{"ABC"});
    EXPECT_GE(run.Device().ShortestWaitMs(), 1);
}

struct ErrorCase {
    const char* name;
    CScriptedDevice::Step failure;
    HRESULT error;
};

TEST(PacketAssemblerTest, AnErrorDeliversTheBufferReportsOnceAndEndsTheReading) {
    const ErrorCase cases[] = {
        {"read fails", Script::ReadFails(50, kGenFailure), kGenFailure},
        {"device removed", Script::WaitFails(50, kRemoved), kRemoved},
        {"wait fails", Script::WaitFails(50, kGenFailure), kGenFailure},
    };
    for (const ErrorCase& c : cases) {
        // A zero time-out with infinite set and no CR LF holds AB. The failure 50 ms later is what
        // ends the buffering and delivers AB.
        AssemblyRun run(Rules(100, 0, true, "\\r\\n"), {Script::Bytes(0, "AB"), c.failure});
        ASSERT_TRUE(run.WaitForEnd()) << c.name;
        EXPECT_EQ(run.LastOutcome(), Outcome::Ended) << c.name;
        EXPECT_EQ(run.Errors(), std::vector<HRESULT>{c.error}) << c.name;
        // The error is reported before the buffered AB is handed on.
        EXPECT_EQ(run.Sequence(), (Strings{"error", "packet:AB"})) << c.name;
    }
}

TEST(PacketAssemblerTest, InLastDelimiterModeAnErrorDeliversBothRecordsAndIsReportedTwice) {
    // In last-delimiter mode with a 5 s time-out, record 2 is held as the last complete one and 3
    // as a partial one. The read failure flushes both, each preceded by its own error report.
    AssemblyRun run(Rules(100, -5000, false, "\\r\\n"),
                    {Script::Bytes(0, "1\r\n2\r\n3"), Script::ReadFails(50, kGenFailure)});
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.LastOutcome(), Outcome::Ended);
    EXPECT_EQ(run.Sequence(), (Strings{"error", "packet:2", "error", "packet:3"}));
    EXPECT_EQ(run.Errors(), (std::vector<HRESULT>{kGenFailure, kGenFailure}));
}

TEST(PacketAssemblerTest, APeerThatClosedOrADeviceNotOpenIsWaitedOnWithoutError) {
    // kPeerClosed and E_UNEXPECTED failures are waited through: two failed waits come first, then
    // the bytes that make XY.
    for (const HRESULT result : {kPeerClosed, E_UNEXPECTED}) {
        AssemblyRun run(
            Rules(100, 100, false, "\\r\\n"),
            {Script::WaitFails(0, result), Script::WaitFails(0, result), Script::Bytes(50, "XY\r\n")});
        ASSERT_TRUE(run.WaitForPackets(1));
        run.Stop();
        EXPECT_TRUE(run.Errors().empty());
        EXPECT_EQ(run.PacketBytes(), Strings{"XY"});
        // No error ended the run, so only Stop did, giving Terminated.
        EXPECT_EQ(run.LastOutcome(), Outcome::Terminated);
    }
}

TEST(PacketAssemblerTest, StoppingDuringAnAssemblyDeliversNothing) {
    AssemblyRun run(Rules(100, 0, true, "\\r\\n"), {Script::Bytes(0, "AB")});
    // Stop comes once the device has played AB. The infinite rules hold AB for a CR LF that never
    // comes, so nothing is delivered.
    ASSERT_TRUE(run.WaitUntil([](const AssemblyRun& r) { return r.Device().PlayedAt(0).has_value(); }));
    run.Stop();
    EXPECT_EQ(run.LastOutcome(), Outcome::Terminated);
    EXPECT_TRUE(run.Packets().empty());
    EXPECT_TRUE(run.Errors().empty());
}

TEST(PacketAssemblerTest, LineStatesAreHandedOnWithTheDataTheyCameWith) {
    // Each States step carries line states. The first also brings AB with its delimiter, and
    // Sequence shows those states handed on before that packet.
    AssemblyRun run(Rules(100, 0, true, "\\r\\n"),
                    {Script::States(0, {1007}, "AB\r\n"), Script::States(50, {1001, 1003})});
    ASSERT_TRUE(run.WaitUntil([](const AssemblyRun& r) { return r.States().size() == 2; }));
    run.Stop();
    EXPECT_EQ(run.States(), (std::vector<std::vector<uint32_t>>{{1007}, {1001, 1003}}));
    EXPECT_EQ(run.Sequence(), (Strings{"states", "packet:AB", "states"}));
}

} // namespace
