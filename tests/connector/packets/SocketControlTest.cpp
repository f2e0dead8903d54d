#include "connector/control/DeviceType.h"
#include "connector/control/VarnexDispIds.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/connector/packets/ListeningControlTest.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    CLoopbackPeer peer_;
};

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
