#include "connector/control/Connector.h"
#include "connector/control/DeviceType.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/PumpingWait.h"
#include "platform/devices/DeviceNames.h"
#include "tests/connector/control/ConnectorEventRecorder.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/io/PseudoTerminal.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using namespace control_test;
using Clock = std::chrono::steady_clock;

// Listen mode marshals the control's internal interface through its registered proxy/stub library.
void RegisterConnectorOnce() {
    static const bool registered = [] {
        const std::string command = std::string(REGSVR_COMMAND) + " " + VARNEX_LIBRARY + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    ASSERT_TRUE(registered);
}

// A control listening on COM7, which is linked to a pseudo-terminal whose far end the test plays;
// the test thread is the host and pumps its apartment.
class ListenEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        RegisterConnectorOnce();
        std::filesystem::create_directories(platform::DeviceLinkFolder());
        link_ = platform::DeviceLinkFolder() + "com7";
        std::filesystem::remove(link_);
        std::filesystem::create_symlink(line_.SlavePath(), link_);

        control_ = CConnector::Create();
        sink_ = CConnectorEventRecorder::Create();
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(control_->FindConnectionPoint(DIID__IVarnexEvents, &point), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink_.Get(), &cookie), S_OK);
        ASSERT_EQ(Put(*control_, VarnexDispId::IOType, ComVariant::FromLong(eCOM)), S_OK);
        ASSERT_EQ(Put(*control_, VarnexDispId::Device, Text(u"COM7")), S_OK);
    }
    void TearDown() override {
        if (control_) {
            control_->Close();
        }
        control_ = nullptr;
        sink_ = nullptr;
        std::filesystem::remove(link_);
        CoUninitialize();
    }

    // Runs the host's inbound calls until `done` holds; false when it did not within 30 s.
    template <class Done>
    static bool PumpUntil(Done done) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > deadline) {
                return false;
            }
            MsgWaitForMultipleObjects({}, 20);
            PumpInboundCalls();
        }
        return true;
    }
    // Runs the host's inbound calls for a while, for what must not arrive.
    static void PumpFor(std::chrono::milliseconds time) {
        const auto until = Clock::now() + time;
        PumpUntil([until] { return Clock::now() >= until; });
    }

    std::vector<std::u16string> Packets() const {
        std::vector<std::u16string> packets;
        for (const auto& event : sink_->events) {
            if (event.dispid == VarnexEventDispId::OnData) {
                packets.push_back(event.text);
            }
        }
        return packets;
    }

    CPseudoTerminal line_;
    std::filesystem::path link_;
    ComPtr<CConnector> control_;
    ComPtr<CConnectorEventRecorder> sink_;
};

TEST_F(ListenEndToEndTest, CutsPacketsByDelimiterAndTimeOutWithTheLineStateOfIncomingData) {
    ASSERT_EQ(Put(*control_, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Timeout, ComVariant::FromLong(300)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Timeout_Infinite, ComVariant::FromBool(false)), S_OK);
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    line_.Send("AB\r\nCD\r\nEF");
    ASSERT_TRUE(PumpUntil([&] { return Packets().size() >= 3; }));
    EXPECT_EQ(Packets(), (std::vector<std::u16string>{u"AB", u"CD", u"EF"}));
    EXPECT_GE(sink_->Count(VarnexEventDispId::OnStatusChange), 1u);
    for (const auto& event : sink_->events) {
        if (event.dispid == VarnexEventDispId::OnStatusChange) {
            EXPECT_EQ(event.states, std::vector<LONG>{1007});
        }
    }
    EXPECT_EQ(sink_->Count(VarnexEventDispId::OnError), 0u);
    EXPECT_EQ(control_->StopListen(), S_OK);
}

TEST_F(ListenEndToEndTest, EscapesPrefixesAndConvertsEveryPacket) {
    ASSERT_EQ(Put(*control_, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Delimiter, Text(u"\\n")), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Prefix, Text(u"\\x02")), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Postfix, Text(u"\u00E4")), S_OK);
    ASSERT_EQ(control_->UseCodePage(65001), S_OK);
    ASSERT_EQ(control_->EscapeZeroBytes(VARIANT_TRUE), S_OK);
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    line_.Send(std::string("A\0\\\xC3\xA4\n", 6));
    ASSERT_TRUE(PumpUntil([&] { return Packets().size() >= 1; }));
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
    line_.CloseMaster();
    ASSERT_TRUE(PumpUntil([&] { return sink_->Count(VarnexEventDispId::OnError) >= 1; }));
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

} // namespace

namespace {

TEST_F(ListenEndToEndTest, EmulateKeysIsRefusedWhileTheReceiveThreadTypes) {
    testing_support::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    constexpr HRESULT kNoKeyStrokes = static_cast<HRESULT>(0x8007001D);
    ComBstr text(u"ab");
    LONG sent = 0;
    ASSERT_EQ(control_->Open(), S_OK);
    // Listening without typing: EmulateKeys goes on to type (and finds no display here).
    ASSERT_EQ(control_->StartListen(), S_OK);
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), kNoKeyStrokes);
    ASSERT_EQ(control_->StopListen(), S_OK);

    ASSERT_EQ(Put(*control_, VarnexDispId::SendKeyStrokes, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), E_ACCESSDENIED);
    EXPECT_EQ(sent, -1);
    // The receive thread keeps the settings of its start.
    ASSERT_EQ(Put(*control_, VarnexDispId::SendKeyStrokes, ComVariant::FromBool(false)), S_OK);
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), E_ACCESSDENIED);
    ASSERT_EQ(control_->StopListen(), S_OK);
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), kNoKeyStrokes);
}

} // namespace
