/*
 * Drives a registered CConnector end to end through the ListeningControlTest fixture. Properties
 * are set with Put by dispatch ID, the control opens COM7, and StartListen starts the receive
 * thread. Bytes written to the pseudo-terminal's far end then come back to the recording sink as
 * OnData, OnStatusChange and OnError events, which the host thread collects by pumping. The tests
 * cover cutting by delimiter and time-out, text conversion of packets, a hung-up line, an
 * allocation failure on the receive thread, and EmulateKeys being refused while the receive thread
 * types.
 */
#include "connector/control/VarnexDispIds.h"
#include "connector/io/COMIO.h"
#include "tests/connector/control/ConnectorTestAccess.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/io/FakePortOps.h"
#include "tests/connector/packets/ListeningControlTest.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace control_test;
using ListenEndToEndTest = ListeningControlTest;

TEST_F(ListenEndToEndTest, CutsPacketsByDelimiterAndTimeOutWithTheLineStateOfIncomingData) {
    ASSERT_EQ(Put(*control_, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Timeout, ComVariant::FromLong(300)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Timeout_Infinite, ComVariant::FromBool(false)), S_OK);
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    // AB and CD end at a delimiter, which the expected packets show is CR LF when only
    // UseDelimiter is set. EF has none and is cut when the 300 ms time-out runs out.
    line_.Send("AB\r\nCD\r\nEF");
    ASSERT_TRUE(PumpUntil([&] { return Packets().size() >= 3; }));
    EXPECT_EQ(Packets(), (std::vector<std::u16string>{u"AB", u"CD", u"EF"}));
    // Bytes that end a wait report 1007; bytes already queued when a wait begins do not, and under
    // load the receive thread may come to wait only after a send: send until one wait ends by data.
    for (int attempt = 0; attempt < 50 && sink_->Count(VarnexEventDispId::OnStatusChange) == 0; ++attempt) {
        // Each attempt expects one more packet, Z. The 20 ms of pumping after it lets a status
        // change raised with Z arrive before the loop tests the count again.
        const size_t packets = Packets().size() + 1;
        line_.Send("Z\r\n");
        ASSERT_TRUE(PumpUntil([&] { return Packets().size() >= packets; }));
        PumpFor(std::chrono::milliseconds(20));
    }
    EXPECT_GE(sink_->Count(VarnexEventDispId::OnStatusChange), 1u);
    for (const auto& event : sink_->events) {
        if (event.dispid == VarnexEventDispId::OnStatusChange) {
            // Every status change must carry exactly one state, 1007, the one the comment above
            // ties to bytes that end a wait.
            EXPECT_EQ(event.states, std::vector<LONG>{1007});
        }
    }
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnError), 0u);
    EXPECT_EQ(control_->StopListen(), S_OK);
}

TEST_F(ListenEndToEndTest, EscapesPrefixesAndConvertsEveryPacket) {
    ASSERT_EQ(Put(*control_, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    // The delimiter and prefix are given in escaped form, as \n and \x02; the expected packet
    // shows the control turning them into the bytes they name.
    ASSERT_EQ(Put(*control_, VarnexDispId::Delimiter, Text(u"\\n")), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Prefix, Text(u"\\x02")), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Postfix, Text(u"\u00E4")), S_OK);
    ASSERT_EQ(control_->UseCodePage(65001), S_OK);
    ASSERT_EQ(control_->EscapeZeroBytes(VARIANT_TRUE), S_OK);
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    // The length 6 is given explicitly because the literal holds a NUL, which would otherwise end
    // the std::string after "A".
    line_.Send(std::string("A\0\\\xC3\xA4\n", 6));
    ASSERT_TRUE(PumpUntil([&] { return Packets().size() >= 1; }));
    // The expected text is: the prefix character 02, then A, then the NUL written as backslash-0
    // and the backslash doubled because zero-byte escaping is on. Next come the bytes C3 A4
    // converted to one ä under code page 65001, then the postfix ä. The LF delimiter is dropped.
    EXPECT_EQ(Packets()[0], u"\x02"
                            u"A\\0\\\\\u00E4\u00E4");
}

TEST_F(ListenEndToEndTest, AHungUpLineIsReportedOnceAndListenModeFallsSilent) {
    ASSERT_EQ(Put(*control_, VarnexDispId::Timeout, ComVariant::FromLong(100)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Timeout_Infinite, ComVariant::FromBool(false)), S_OK);
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    line_.Send("XY");
    ASSERT_TRUE(PumpUntil([&] { return Packets().size() >= 1; }));
    // Closing the master hangs up the line. The control must report this as exactly one OnError
    // carrying the code the loop below checks, and then stop producing events.
    line_.CloseMaster();
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnError) >= 1; }));
    // Pumping another 300 ms, three of the 100 ms time-outs, gives a repeated error time to arrive
    // if the receive thread kept reading.
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnError), 1u);
    for (const auto& event : sink_->events) {
        if (event.dispid == VarnexEventDispId::OnError) {
            EXPECT_EQ(static_cast<uint32_t>(event.error), 0x80070005u);
        }
    }
    EXPECT_EQ(Packets(), std::vector<std::u16string>{u"XY"});
    const size_t events = sink_->events.size();
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(sink_->events.size(), events) << "nothing after the error";
    EXPECT_EQ(control_->StopListen(), S_OK);
}

// An allocation that fails on the receive thread (made to fail here in its wait for the line,
// through the stand-in for the modem lines a pseudo-terminal lacks) does not end the host: the
// failure is traced, and the thread goes on and delivers the next line.
TEST_F(ListenEndToEndTest, AnAllocationThatFailsOnTheReceiveThreadDoesNotEndTheHost) {
    auto ops = std::make_unique<CFakePortOps>();
    std::atomic<bool> failed{false};
    // exchange makes only the first onSample call throw bad_alloc, so later samples pass and the
    // receive thread can go on to deliver "after".
    ops->onSample = [&](int) {
        if (!failed.exchange(true)) {
            throw std::bad_alloc();
        }
    };
    auto port = std::make_unique<CCOMIO>(std::move(ops));
    // The port is opened directly on the slave path with its own settings and then handed to the
    // control through OpenWith. The control therefore reads through the fake port operations
    // rather than opening COM7 itself.
    ASSERT_EQ(port->Open(line_.SlavePath().c_str(), 1000,
                         "baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off"),
              S_OK);
    CConnectorTestAccess::OpenWith(*control_, std::move(port));
    ASSERT_EQ(Put(*control_, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Delimiter, Text(u"\\n")), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    // Waiting until failed is set ensures the throw has happened on the receive thread before the
    // line is sent.
    ASSERT_TRUE(PumpUntil([&] { return failed.load(); }));
    line_.Send("after\n");
    ASSERT_TRUE(PumpUntil([&] { return !Packets().empty(); }));
    EXPECT_EQ(Packets(), std::vector<std::u16string>{u"after"});
    EXPECT_EQ(control_->StopListen(), S_OK);
}

} // namespace

namespace {

TEST_F(ListenEndToEndTest, EmulateKeysIsRefusedWhileTheReceiveThreadTypes) {
    // DISPLAY is unset so that typing finds no display: EmulateKeys then fails with kNoKeyStrokes
    // instead of sending keys.
    testing_support::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    constexpr HRESULT kNoKeyStrokes = static_cast<HRESULT>(0x8007001D);
    ComBstr text(u"ab");
    LONG sent = 0;
    ASSERT_EQ(control_->Open(), S_OK);
    // Listening without typing: EmulateKeys goes on to type (and finds no display here).
    ASSERT_EQ(control_->StartListen(), S_OK);
    // Without SendKeyStrokes, listening does not block EmulateKeys; it reaches the typing step and
    // fails only for lack of a display.
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), kNoKeyStrokes);
    ASSERT_EQ(control_->StopListen(), S_OK);

    ASSERT_EQ(Put(*control_, VarnexDispId::SendKeyStrokes, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    // With SendKeyStrokes true when listening starts, EmulateKeys is refused with E_ACCESSDENIED
    // and sets sent to -1.
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), E_ACCESSDENIED);
    EXPECT_EQ(sent, -1);
    // The receive thread keeps the settings of its start.
    ASSERT_EQ(Put(*control_, VarnexDispId::SendKeyStrokes, ComVariant::FromBool(false)), S_OK);
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), E_ACCESSDENIED);
    ASSERT_EQ(control_->StopListen(), S_OK);
    // After StopListen the refusal is lifted, and EmulateKeys again reaches the typing step and
    // its display failure.
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), kNoKeyStrokes);
}

} // namespace
