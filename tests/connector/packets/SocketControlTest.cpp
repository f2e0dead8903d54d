#include "connector/control/DeviceType.h"
#include "connector/control/VarnexDispIds.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/connector/packets/ListeningControlTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace control_test;
using namespace std::chrono_literals;

// The listening control of ListeningControlTest on a TCP connection to a peer on 127.0.0.1.
class SocketControlTest : public ListeningControlTest {
protected:
    void SetUp() override {
        ListeningControlTest::SetUp();
        ASSERT_EQ(Put(*control_, VarnexDispId::IOType, ComVariant::FromLong(eTCP)), S_OK);
        ASSERT_EQ(Put(*control_, VarnexDispId::Host, Text(u"127.0.0.1")), S_OK);
        const std::string port = std::to_string(peer_.Port());
        ASSERT_EQ(Put(*control_, VarnexDispId::Service, Text(std::u16string(port.begin(), port.end()))),
                  S_OK);
        ASSERT_EQ(Put(*control_, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
        ASSERT_EQ(Put(*control_, VarnexDispId::Delimiter, Text(u"\\n")), S_OK);
    }

    bool IsOpen() const {
        VARIANT_BOOL open = VARIANT_FALSE;
        control_->get_IsOpen(&open);
        return open != VARIANT_FALSE;
    }

    size_t IndexOf(DISPID dispid) const {
        const auto& events = sink_->events;
        return static_cast<size_t>(std::find_if(events.begin(), events.end(),
                                                [&](const auto& event) { return event.dispid == dispid; }) -
                                   events.begin());
    }

    // Numbered lines "line <first>" to "line <first + count - 1>", each ended by LF.
    static std::string NumberedLines(size_t first, size_t count) {
        std::string lines;
        for (size_t number = first; number < first + count; ++number) {
            lines += "line " + std::to_string(number) + "\n";
        }
        return lines;
    }

    // The packets received, as the numbers of their lines, in order.
    std::vector<size_t> LineNumbers() const {
        std::vector<size_t> numbers;
        for (const std::u16string& packet : Packets()) {
            const std::string text(packet.begin(), packet.end());
            numbers.push_back(text.rfind("line ", 0) == 0 ? std::stoul(text.substr(5)) : SIZE_MAX);
        }
        return numbers;
    }

    CLoopbackPeer peer_;
};

// The receiving side of a slow host: every OnData handler takes a little while.
void PauseInEveryOnData(CConnectorEventRecorder& sink) {
    sink.handler = [](const CConnectorEventRecorder::Event& event) {
        if (event.dispid == VarnexEventDispId::OnData) {
            std::this_thread::sleep_for(100us);
        }
    };
}

TEST_F(SocketControlTest, EveryPacketSentBeforeThePeersCloseArrivesThenOneOnClose) {
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_TRUE(peer_.Accept());
    ASSERT_EQ(control_->StartListen(), S_OK);
    std::string sent;
    std::vector<std::u16string> expected;
    for (int i = 0; i < 50; ++i) {
        const std::string packet = "packet " + std::to_string(i);
        sent += packet + "\n";
        expected.emplace_back(packet.begin(), packet.end());
    }
    peer_.Send(sent);
    peer_.Finish();
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnClose) == 1; }));
    PumpFor(200ms);
    EXPECT_EQ(Packets(), expected);
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnClose), 1u);
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnError), 0u);
    EXPECT_EQ(sink_->events.back().dispid, VarnexEventDispId::OnClose);
    EXPECT_EQ(sink_->events.back().thread, std::this_thread::get_id());
    EXPECT_FALSE(IsOpen());
}

// The peer floods and closes before the host runs a single call; the host then takes its time
// over each packet. Every line arrives, in order, and OnClose comes last.
TEST_F(SocketControlTest, AFloodBeforeThePeersCloseArrivesWholeAndInOrderHoweverSlowTheHost) {
    constexpr size_t kLines = 25000;
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_TRUE(peer_.Accept());
    ASSERT_EQ(control_->StartListen(), S_OK);
    peer_.Send(NumberedLines(0, kLines));
    peer_.Finish();
    PauseInEveryOnData(*sink_);
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnClose) == 1; }));
    PumpFor(200ms);
    std::vector<size_t> expected(kLines);
    std::iota(expected.begin(), expected.end(), size_t{0});
    EXPECT_EQ(LineNumbers(), expected);
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnClose), 1u);
    EXPECT_EQ(sink_->events.back().dispid, VarnexEventDispId::OnClose);
}

// The first OnData handler runs the host's calls for a while, as a dialog would, and the peer's
// close is reported meanwhile: the rest of the lines follow once the handler has returned, then
// OnClose.
TEST_F(SocketControlTest, APeersCloseDuringAHandlersDialogComesAfterEveryLine) {
    constexpr size_t kLines = 2000;
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_TRUE(peer_.Accept());
    ASSERT_EQ(control_->StartListen(), S_OK);
    size_t closesInDialog = 0;
    sink_->handler = [&](const CConnectorEventRecorder::Event& event) {
        if (event.dispid == VarnexEventDispId::OnData && sink_->Count(VarnexEventDispId::OnData) == 1) {
            peer_.Send(NumberedLines(1, kLines - 1));
            peer_.Finish();
            PumpFor(500ms);
            closesInDialog = sink_->Count(VarnexEventDispId::OnClose);
        }
    };
    peer_.Send(NumberedLines(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnClose) == 1; }));
    PumpFor(200ms);
    EXPECT_EQ(closesInDialog, 0u);
    std::vector<size_t> expected(kLines);
    std::iota(expected.begin(), expected.end(), size_t{0});
    EXPECT_EQ(LineNumbers(), expected);
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnClose), 1u);
    EXPECT_EQ(sink_->events.back().dispid, VarnexEventDispId::OnClose);
    EXPECT_FALSE(IsOpen());
}

// The host stops listening in the middle of a flood, from outside any handler. What arrived is
// an unbroken run of lines from the first: a stop may drop what is queued, never skip.
TEST_F(SocketControlTest, AStopInTheMiddleOfAFloodLeavesAnUnbrokenRunOfLines) {
    constexpr size_t kLines = 60000;
    constexpr size_t kStopAfter = 3000;
    for (int round = 0; round < 3; ++round) {
        sink_->events.clear();
        ASSERT_EQ(control_->Open(), S_OK);
        ASSERT_TRUE(peer_.Accept());
        ASSERT_EQ(control_->StartListen(), S_OK);
        peer_.Send(NumberedLines(0, kLines));
        ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnData) >= kStopAfter; }));
        EXPECT_EQ(control_->StopListen(), S_OK);
        const std::vector<size_t> numbers = LineNumbers();
        for (size_t i = 0; i < numbers.size(); ++i) {
            ASSERT_EQ(numbers[i], i) << "round " << round;
        }
        peer_.Finish();
        control_->Close();
    }
}

// Bytes held for a packet when the peer closes go out as the last packet, then OnClose, with the
// time-out on and off.
TEST_F(SocketControlTest, BytesHeldAtThePeersCloseAreTheLastPacket) {
    for (const bool infinite : {true, false}) {
        if (!IsOpen()) {
            ASSERT_EQ(control_->Open(), S_OK);
            ASSERT_TRUE(peer_.Accept());
        }
        sink_->events.clear();
        ASSERT_EQ(Put(*control_, VarnexDispId::Timeout_Infinite, ComVariant::FromBool(infinite)), S_OK);
        ASSERT_EQ(Put(*control_, VarnexDispId::Timeout, ComVariant::FromLong(60000)), S_OK);
        ASSERT_EQ(control_->StartListen(), S_OK);
        peer_.Send("one\ntw");
        peer_.Send("o");
        peer_.Finish();
        ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnClose) == 1; })) << infinite;
        EXPECT_EQ(Packets(), (std::vector<std::u16string>{u"one", u"two"})) << infinite;
        EXPECT_EQ(sink_->events.back().dispid, VarnexEventDispId::OnClose) << infinite;
    }
}

// A peer that sends and closes while nobody reads: the host still learns of the close.
TEST_F(SocketControlTest, APeersCloseWithBytesNobodyReadIsReported) {
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_TRUE(peer_.Accept());
    peer_.Send("never read\n");
    peer_.Finish();
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnClose) == 1; }));
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Packets().empty());
}

TEST_F(SocketControlTest, APeersResetIsAnErrorThenAClose) {
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_TRUE(peer_.Accept());
    ASSERT_EQ(control_->StartListen(), S_OK);
    peer_.Send("last\n");
    peer_.Reset();
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnClose) == 1; }));
    EXPECT_EQ(Packets(), std::vector<std::u16string>{u"last"});
    ASSERT_EQ(sink_->Count(VarnexEventDispId::OnError), 1u);
    const size_t error = IndexOf(VarnexEventDispId::OnError);
    EXPECT_EQ(sink_->events[error].error, static_cast<LONG>(0x80072746));
    EXPECT_LT(error, IndexOf(VarnexEventDispId::OnClose));
    EXPECT_FALSE(IsOpen());
}

TEST_F(SocketControlTest, APeersCloseWhileNotListeningClosesTheControlWhichOpensAgain) {
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_TRUE(peer_.Accept());
    peer_.Finish();
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnClose) == 1; }));
    EXPECT_EQ(sink_->events.back().thread, std::this_thread::get_id());
    EXPECT_FALSE(IsOpen());

    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_TRUE(peer_.Accept());
    EXPECT_TRUE(IsOpen());
    // The host's own Close raises no OnClose.
    peer_.Finish();
    EXPECT_EQ(control_->Close(), S_OK);
    PumpFor(1500ms);
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnClose), 1u);
}

} // namespace
