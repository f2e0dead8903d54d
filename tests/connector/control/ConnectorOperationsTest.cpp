#include "connector/control/Connector.h"
#include "connector/control/VarnexDispIds.h"
#include "connector/listen/DroppedPackets.h"
#include "connector/trace/TraceLog.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/PumpingWait.h"
#include "platform/files/UniqueFd.h"
#include "tests/connector/control/ConnectorEventRecorder.h"
#include "tests/connector/control/ConnectorRegistration.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/control/ThreadShortage.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/connector/trace/TraceLogFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Reports a device's close as a socket device's close watcher does: the device calls the handler
// it was given with the record it was given, on the watcher's thread.
class CConnectorOperationsTestAccess {
public:
    static void ReportDeviceClose(CConnector& control) {
        void* record = control.onCloseRecord_.get();
        std::thread watcher([record] { CConnector::OnCloseHandler(record); });
        watcher.join();
    }
    static CListener& Listener(CConnector& control) { return control.listener_; }
};

namespace {

using namespace control_test;
using Access = CConnectorOperationsTestAccess;
using Clock = std::chrono::steady_clock;

constexpr HRESULT kNotOpen = static_cast<HRESULT>(0x80070015);
constexpr HRESULT kBusy = static_cast<HRESULT>(0x800700AA);
constexpr HRESULT kBadUnit = static_cast<HRESULT>(0x80070014);

// A container's site that names its control through the ambient display name.
class CNamingSite final
    : public ComObject<CNamingSite, IOleClientSite, DispatchImpl<IDispatch, CNamingSite>> {
public:
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    HRESULT get_DisplayName(BSTR* name) {
        *name = ComBstr(displayName).Detach();
        return S_OK;
    }
    static std::span<const DispatchMember> DispatchMembers();

    std::u16string displayName;
};

constexpr DispatchMember kSiteMembers[] = {
    DispatchBinder<CNamingSite>::Bind<&CNamingSite::get_DisplayName>(
        u"DisplayName", DISPID_AMBIENT_DISPLAYNAME, DISPATCH_PROPERTYGET),
};

std::span<const DispatchMember> CNamingSite::DispatchMembers() {
    return kSiteMembers;
}

// A serial line whose far end the test holds: the master of a pseudo-terminal.
class PseudoTerminal {
public:
    PseudoTerminal() {
        int master = -1;
        int slave = -1;
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        master_ = platform::UniqueFd(master);
        slave_ = platform::UniqueFd(slave);
        path_ = ttyname(slave);
        termios raw{};
        tcgetattr(master, &raw);
        cfmakeraw(&raw);
        tcsetattr(master, TCSANOW, &raw);
    }
    const std::string& Path() const { return path_; }
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(master_.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The far end goes away, as a removed adapter does.
    void Hangup() {
        master_ = platform::UniqueFd();
        slave_ = platform::UniqueFd();
    }

private:
    platform::UniqueFd master_;
    platform::UniqueFd slave_;
    std::string path_;
};

// The test thread is the host: it has its apartment and pumps it until what it waits for arrived.
class ConnectorOperationsTest : public TraceLogFixture {
protected:
    void SetUp() override {
        TraceLogFixture::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        RegisterConnectorOnce();
    }
    void TearDown() override {
        controls_.clear();
        CoUninitialize();
        TraceLogFixture::TearDown();
    }

    // A control with a recording sink, and a site naming it when `name` is not empty.
    ComPtr<CConnector> NewControl(ComPtr<CConnectorEventRecorder>& sink, const std::u16string& name = u"") {
        ComPtr<CConnector> control = CConnector::Create();
        if (!name.empty()) {
            ComPtr<CNamingSite> site = CNamingSite::Create();
            site->displayName = name;
            EXPECT_EQ(control->SetClientSite(site.Get()), S_OK);
        }
        sink = CConnectorEventRecorder::Create();
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(control->FindConnectionPoint(DIID__IVarnexEvents, &point), S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
        controls_.push_back(control);
        return control;
    }

    static void UseDevice(CConnector& control, LONG ioType, const std::string& device = "") {
        ASSERT_EQ(Put(control, VarnexDispId::IOType, ComVariant::FromLong(ioType)), S_OK);
        ASSERT_EQ(Put(control, VarnexDispId::Device, Text(std::u16string(device.begin(), device.end()))),
                  S_OK);
    }

    // Runs the host's inbound calls until `done` holds; false when it did not within 30 s.
    template <class Done>
    static bool PumpUntil(Done done) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > deadline) {
                return false;
            }
            MsgWaitForMultipleObjects({}, 50);
            PumpInboundCalls();
        }
        return true;
    }

    // A control on `line` (no handshake) whose packets are its "\\n" lines, and whose queues hold
    // `bound` bytes each.
    ComPtr<CConnector> NewLineControl(ComPtr<CConnectorEventRecorder>& sink, PseudoTerminal& line,
                                      size_t bound) {
        ComPtr<CConnector> control = NewControl(sink);
        UseDevice(*control, eCOM, line.Path());
        EXPECT_EQ(Put(*control, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
        EXPECT_EQ(Put(*control, VarnexDispId::Delimiter, Text(u"\\n")), S_OK);
        Access::Listener(*control).SetQueueBounds({bound, bound});
        return control;
    }

    // Once a host that fell behind has caught up: the numbers of the lines it kept, each whole, in
    // order and once. Two last lines show the device reads again, nothing of the flood still waits and
    // the spell of drops has ended.
    static std::vector<size_t> KeptLinesOnceCaughtUp(CConnector& control, CConnectorEventRecorder& sink,
                                                     PseudoTerminal& line);

    static bool IsOpen(CConnector& control) {
        VARIANT_BOOL open = VARIANT_FALSE;
        EXPECT_EQ(control.get_IsOpen(&open), S_OK);
        return open == VARIANT_TRUE;
    }

    static bool Logged(const std::string& text) {
        const auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return TextOf(line).find(text) != std::string::npos;
        });
    }

private:
    std::vector<ComPtr<CConnector>> controls_;
};

TEST_F(ConnectorOperationsTest, OpensAndClosesEveryLocalDevice) {
    testing_support::ScopedTempDir folder;
    const std::string file = (folder.Path() / "device.bin").string();
    std::ofstream(file) << "data";
    PseudoTerminal line;
    struct DeviceCase {
        LONG ioType;
        std::string device;
    };
    for (const DeviceCase& c :
         {DeviceCase{eNULL, ""}, DeviceCase{eFILE, file}, DeviceCase{eCOM, line.Path()}}) {
        ComPtr<CConnectorEventRecorder> sink;
        ComPtr<CConnector> control = NewControl(sink);
        UseDevice(*control, c.ioType, c.device);
        EXPECT_EQ(Call(*control, VarnexDispId::Open, DISPATCH_METHOD, {}), S_OK) << c.ioType;
        EXPECT_TRUE(IsOpen(*control));
        EXPECT_EQ(Call(*control, VarnexDispId::Close, DISPATCH_METHOD, {}), S_OK) << c.ioType;
        EXPECT_FALSE(IsOpen(*control));
        EXPECT_EQ(control->Close(), S_OK) << "closing a closed control does nothing";
    }
}

TEST_F(ConnectorOperationsTest, SecondOpenIsRefusedAndTheFirstConnectionStays) {
    SetTraceLevel(3);
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eNULL);
    ASSERT_EQ(control->Open(), S_OK);
    EXPECT_EQ(control->Open(), kBusy);
    EXPECT_TRUE(IsOpen(*control));
    const auto lines = LogLines();
    const auto already = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return TextOf(line) == "CConnector::Open -- Connection already open!";
    });
    ASSERT_NE(already, lines.end());
    ASSERT_NE(already + 1, lines.end());
    EXPECT_EQ(TextOf(*(already + 1)), "CConnector::Open -- Could not open device!");
    EXPECT_NE(CodeOf(*already).find("800700aa"), std::string::npos) << *already;
}

TEST_F(ConnectorOperationsTest, OpenWithoutADeviceKindFailsAndLeavesTheNameFree) {
    SetTraceLevel(3);
    const struct {
        LONG ioType;
        HRESULT expected;
    } cases[] = {{eNone, kBadUnit}, {9, E_UNEXPECTED}};
    for (const auto& c : cases) {
        ComPtr<CConnectorEventRecorder> sink;
        ComPtr<CConnector> failing = NewControl(sink, u"Shared");
        UseDevice(*failing, c.ioType);
        EXPECT_EQ(failing->Open(), c.expected) << c.ioType;
        EXPECT_FALSE(IsOpen(*failing));
    }
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> next = NewControl(sink, u"Shared");
    UseDevice(*next, eNULL);
    EXPECT_EQ(next->Open(), S_OK);
    EXPECT_FALSE(Logged("Found double instance")) << "a failed Open keeps no registration";
}

TEST_F(ConnectorOperationsTest, OpeningASecondControlOfTheSameNameClosesTheFirst) {
    SetTraceLevel(3);
    ComPtr<CConnectorEventRecorder> firstSink;
    ComPtr<CConnectorEventRecorder> secondSink;
    ComPtr<CConnector> first = NewControl(firstSink, u"Varnex1");
    ComPtr<CConnector> second = NewControl(secondSink, u"Varnex1");
    UseDevice(*first, eNULL);
    UseDevice(*second, eNULL);
    ASSERT_EQ(first->Open(), S_OK);
    ASSERT_EQ(second->Open(), S_OK);
    EXPECT_FALSE(IsOpen(*first));
    EXPECT_TRUE(IsOpen(*second));
    EXPECT_TRUE(Logged("    Ambient Display Name: Varnex1"));
    EXPECT_TRUE(Logged("    Found double instance, closing: Varnex1"));
}

TEST_F(ConnectorOperationsTest, ListenModeNeedsAnOpenControl) {
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    EXPECT_EQ(Call(*control, VarnexDispId::StartListen, DISPATCH_METHOD, {}), kNotOpen);
    EXPECT_EQ(Call(*control, VarnexDispId::StopListen, DISPATCH_METHOD, {}), S_OK);
}

// The bytes a serial line receives reach the host's sink, on the host's thread, whole.
TEST_F(ConnectorOperationsTest, ReceivedDataReachesTheHostOnItsOwnThread) {
    PseudoTerminal line;
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eCOM, line.Path());
    // Packets end at the line end, which they keep.
    ASSERT_EQ(Put(*control, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control, VarnexDispId::IncludeDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    EXPECT_EQ(control->StartListen(), S_OK) << "a second start leaves listen mode as it is";
    line.Send("12.5\r\n");
    std::u16string received;
    ASSERT_TRUE(PumpUntil([&] {
        received.clear();
        for (const auto& event : sink->events) {
            received += event.dispid == VarnexEventDispId::OnData ? event.text : u"";
        }
        return received.size() >= 6;
    }));
    EXPECT_EQ(received, u"12.5\r\n");
    for (const auto& event : sink->events) {
        EXPECT_EQ(event.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(control->StopListen(), S_OK);
    EXPECT_EQ(control->Close(), S_OK);
}

// Each queue's items arrive in their order, and a packet arrives with its full length.
TEST_F(ConnectorOperationsTest, DeliveriesKeepTheirQueuesOrderAndThePacketsLength) {
    testing_support::ScopedTempDir folder;
    const std::string file = (folder.Path() / "idle.bin").string();
    std::ofstream{file};
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eFILE, file);
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    CListener& listener = Access::Listener(*control);
    constexpr LONG kItems = 40;
    for (LONG item = 1; item <= kItems; ++item) {
        listener.ErrorQueue().Push(item);
        const uint32_t states[] = {static_cast<uint32_t>(item), 1007};
        CDWORDArray array;
        array.Init(states, 2);
        listener.StateQueue().Push(std::move(array));
        listener.DataQueue().Push(
            ComBstr(std::u16string(u"A\0B", 3) + static_cast<char16_t>(u'0' + item % 10)));
    }
    ASSERT_TRUE(PumpUntil([&] { return sink->events.size() == 3 * kItems; }));
    LONG error = 0;
    LONG state = 0;
    LONG packet = 0;
    for (const auto& event : sink->events) {
        EXPECT_EQ(event.thread, std::this_thread::get_id());
        if (event.dispid == VarnexEventDispId::OnError) {
            EXPECT_EQ(event.error, ++error);
        } else if (event.dispid == VarnexEventDispId::OnStatusChange) {
            ++state;
            EXPECT_EQ(event.states, (std::vector<LONG>{state, 1007}));
        } else {
            ++packet;
            EXPECT_EQ(event.text, std::u16string(u"A\0B", 3) + static_cast<char16_t>(u'0' + packet % 10));
        }
    }
    EXPECT_EQ(control->Close(), S_OK);
}

// Close from the host while deliveries wait for it: the stop runs them, and nothing follows.
TEST_F(ConnectorOperationsTest, CloseWhileDeliveriesArePendingEndsEverything) {
    SetTraceLevel(1);
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eNULL);
    // One sentence of the test device per packet.
    ASSERT_EQ(Put(*control, VarnexDispId::NoOfBytes, ComVariant::FromLong(45)), S_OK);
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !sink->events.empty(); }));
    // The test device sends a sentence every millisecond: deliveries are waiting for this thread.
    while (Access::Listener(*control).DataQueue().IsEmpty()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(control->Close(), S_OK);
    EXPECT_FALSE(IsOpen(*control));
    const size_t delivered = sink->events.size();
    PumpInboundCalls();
    EXPECT_EQ(sink->events.size(), delivered) << "nothing is delivered after Close";
    EXPECT_FALSE(Logged("WAIT_TIMEOUT")) << "every worker ended in time";
    for (const auto& event : sink->events) {
        ASSERT_EQ(event.text.size(), 45u) << "the sentence with its terminating NUL";
    }
}

// A handler stops listening, or closes the control: the call returns at once although the thread
// delivering that very event waits for the handler, and nothing is delivered after it.
TEST_F(ConnectorOperationsTest, StopListenOrCloseFromAHandlerReturnsAndEndsTheDeliveries) {
    SetTraceLevel(1);
    const struct {
        const char* name;
        HRESULT (CConnector::*stop)();
        bool staysOpen;
    } cases[] = {{"StopListen", &CConnector::StopListen, true}, {"Close", &CConnector::Close, false}};
    for (const auto& c : cases) {
        ComPtr<CConnectorEventRecorder> sink;
        ComPtr<CConnector> control = NewControl(sink);
        UseDevice(*control, eNULL);
        ASSERT_EQ(control->Open(), S_OK);
        HRESULT stopped = E_FAIL;
        sink->handler = [&](const CConnectorEventRecorder::Event& event) {
            if (event.dispid == VarnexEventDispId::OnData && stopped == E_FAIL) {
                stopped = (control.Get()->*c.stop)();
            }
        };
        ASSERT_EQ(control->StartListen(), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return stopped != E_FAIL; })) << c.name;
        EXPECT_EQ(stopped, S_OK) << c.name;
        // Give whatever could still come a chance to arrive.
        for (int round = 0; round < 20; ++round) {
            MsgWaitForMultipleObjects({}, 10);
            PumpInboundCalls();
        }
        EXPECT_EQ(sink->Count(VarnexEventDispId::OnData), 1u) << c.name;
        EXPECT_EQ(IsOpen(*control), c.staysOpen) << c.name;
        EXPECT_EQ(control->Close(), S_OK);
    }
    EXPECT_FALSE(Logged("WAIT_TIMEOUT")) << "no stop waited for the delivering thread";
}

// A device reports that its peer closed: the control closes itself and the host hears of it on its
// own thread, once; meanwhile a new Open is refused.
TEST_F(ConnectorOperationsTest, DeviceCloseReachesTheHostThreadAsOnClose) {
    SetTraceLevel(3);
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eNULL);
    ASSERT_EQ(control->Open(), S_OK);
    // Not listening: a report while listening first waits for the device's end, which this device
    // never reaches (the socket tests show that order with a real peer).
    Access::ReportDeviceClose(*control);
    ASSERT_TRUE(PumpUntil([&] { return sink->Count(VarnexEventDispId::OnClose) == 1; }));
    EXPECT_FALSE(IsOpen(*control));
    const auto onClose = std::find_if(sink->events.begin(), sink->events.end(), [](const auto& event) {
        return event.dispid == VarnexEventDispId::OnClose;
    });
    EXPECT_EQ(onClose->thread, std::this_thread::get_id());
    EXPECT_EQ(control->Open(), S_OK) << "a new Open succeeds once the event has returned";

    // A report still on its way when the host closed and opens again: the Open is refused until
    // the report has been dealt with, and a report for a closed control raises nothing.
    Access::ReportDeviceClose(*control);
    EXPECT_EQ(control->Close(), S_OK);
    EXPECT_EQ(control->Open(), kBusy);
    EXPECT_TRUE(Logged("CConnector::Open -- OnClose event is currently running!"));
    PumpInboundCalls();
    EXPECT_EQ(sink->Count(VarnexEventDispId::OnClose), 1u);
    EXPECT_EQ(control->Open(), S_OK);
    EXPECT_EQ(control->Close(), S_OK);
}

// While listening, the report of a peer's close waits for the received data on a thread of its
// own. When no thread can start (the address space is used up), the host hears of the close at
// once rather than never, and the control ends closed.
TEST_F(ConnectorOperationsTest, APeersCloseReachesTheHostWhenNoThreadCanWaitForTheData) {
    if (kSanitizerMapsItsOwnMemory) {
        GTEST_SKIP() << "no shortage of address space can be made under a sanitizer";
    }
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eNULL);
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    // On its way to the host's thread; this device never ends, so the report would wait for it.
    Access::ReportDeviceClose(*control);
    {
        const CThreadShortage shortage;
        ASSERT_TRUE(shortage.InEffect());
        PumpInboundCalls();
    }
    EXPECT_EQ(sink->Count(VarnexEventDispId::OnClose), 1u);
    EXPECT_FALSE(IsOpen(*control));
}

TEST_F(ConnectorOperationsTest, SerialDefaultsGiveTheSettingsString) {
    SetTraceLevel(3);
    PseudoTerminal line;
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eCOM, line.Path());
    ASSERT_EQ(control->Open(), S_OK);
    EXPECT_TRUE(Logged("baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off"));
    EXPECT_TRUE(Logged("CConnector::Open -- Device Type: SERIAL"));
}

// A line that goes away while listening: the host hears of the error on its own thread.
TEST_F(ConnectorOperationsTest, AReceiveErrorReachesTheHostAsOnError) {
    PseudoTerminal line;
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eCOM, line.Path());
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    line.Hangup();
    ASSERT_TRUE(PumpUntil([&] { return sink->Count(VarnexEventDispId::OnError) == 1; }));
    const auto error = std::find_if(sink->events.begin(), sink->events.end(), [](const auto& event) {
        return event.dispid == VarnexEventDispId::OnError;
    });
    EXPECT_LT(error->error, 0) << "a failure HRESULT";
    EXPECT_EQ(error->thread, std::this_thread::get_id());
    EXPECT_EQ(control->Close(), S_OK);
}

// What is queued when listen mode stops belongs to that session: none of it reaches the next one.
TEST_F(ConnectorOperationsTest, StopListenDropsWhatItsSessionLeftQueued) {
    testing_support::ScopedTempDir folder;
    const std::string file = (folder.Path() / "idle.bin").string();
    std::ofstream{file};
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eFILE, file);
    ASSERT_EQ(control->Open(), S_OK);
    CListener& listener = Access::Listener(*control);
    // The first error's handler queues more of everything and stops: the delivering thread waits
    // for the handler, so all of it is still queued when the stop ends.
    sink->handler = [&](const CConnectorEventRecorder::Event& event) {
        if (event.error == 1) {
            for (LONG item = 2; item <= 100; ++item) {
                listener.ErrorQueue().Push(item);
                listener.DataQueue().Push(ComBstr(u"stale"));
                listener.StateQueue().Push(CDWORDArray());
            }
            control->StopListen();
        }
    };
    ASSERT_EQ(control->StartListen(), S_OK);
    listener.ErrorQueue().Push(1);
    ASSERT_TRUE(PumpUntil([&] { return sink->events.size() == 1; }));
    // The thread that delivered the first error ends once its handler returned.
    ASSERT_TRUE(PumpUntil([&] { return control->StartListen() == S_OK; }));
    listener.ErrorQueue().Push(-1);
    ASSERT_TRUE(PumpUntil([&] { return sink->events.back().error == -1; }));
    EXPECT_EQ(sink->events.size(), 2u) << "nothing of the first session reached the second";
    EXPECT_EQ(control->Close(), S_OK);
}

// Packets queued together reach the host in one delivery; a handler that stops listen mode ends it
// there, so none of the rest follows.
TEST_F(ConnectorOperationsTest, AStopFromAnOnDataHandlerEndsTheDeliveryOfItsBatch) {
    testing_support::ScopedTempDir folder;
    const std::string file = (folder.Path() / "idle.bin").string();
    std::ofstream{file};
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eFILE, file);
    ASSERT_EQ(control->Open(), S_OK);
    CListener& listener = Access::Listener(*control);
    for (const char16_t* packet : {u"one", u"two", u"three", u"four"}) {
        listener.DataQueue().Push(ComBstr(packet));
    }
    sink->handler = [&](const CConnectorEventRecorder::Event& event) {
        if (event.text == u"two") {
            control->StopListen();
        }
    };
    ASSERT_EQ(control->StartListen(), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return sink->events.size() >= 2; }));
    const auto settle = Clock::now() + std::chrono::milliseconds(200);
    PumpUntil([&] { return Clock::now() > settle; });
    ASSERT_EQ(sink->events.size(), 2u);
    EXPECT_EQ(sink->events[0].text, u"one");
    EXPECT_EQ(sink->events[1].text, u"two");
    EXPECT_EQ(control->Close(), S_OK);
}

// A delivery waiting for the host when it stops listening runs during the stop; its handler cannot
// start listening again while the stop is under way.
TEST_F(ConnectorOperationsTest, StartListenFromAHandlerDuringAStopIsBusy) {
    SetTraceLevel(1);
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eNULL);
    ASSERT_EQ(control->Open(), S_OK);
    bool stopping = false;
    std::vector<HRESULT> duringStop;
    sink->handler = [&](const CConnectorEventRecorder::Event&) {
        if (stopping && duringStop.empty()) {
            duringStop.push_back(control->StartListen());
        }
    };
    ASSERT_EQ(control->StartListen(), S_OK);
    const std::shared_ptr<Apartment> host = CurrentThreadApartment();
    ASSERT_TRUE(PumpUntil([&] { return !sink->events.empty(); }));
    while (!host->HasPending()) {
        std::this_thread::yield();
    }
    stopping = true;
    EXPECT_EQ(control->StopListen(), S_OK);
    EXPECT_EQ(duringStop, (std::vector<HRESULT>{kBusy}));
    EXPECT_FALSE(Logged("WAIT_TIMEOUT")) << "no stop was nested in the stop";
    EXPECT_EQ(control->StartListen(), S_OK) << "after the stop listen mode starts again";
    EXPECT_EQ(control->Close(), S_OK);
}

// A host that drops an open control, listening or not, closes it: neither the instance registry
// nor the delivery threads keep it alive.
TEST_F(ConnectorOperationsTest, ControlReleasedWhileOpenClosesItsDevice) {
    for (const bool listening : {false, true}) {
        SetTraceLevel(3);
        ComPtr<CConnectorEventRecorder> sink;
        {
            ComPtr<CConnector> control = CConnector::Create();
            ComPtr<CNamingSite> site = CNamingSite::Create();
            site->displayName = u"Dropped";
            ASSERT_EQ(control->SetClientSite(site.Get()), S_OK);
            sink = CConnectorEventRecorder::Create();
            ComPtr<IConnectionPoint> point;
            ASSERT_EQ(control->FindConnectionPoint(DIID__IVarnexEvents, &point), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
            UseDevice(*control, eNULL);
            ASSERT_EQ(control->Open(), S_OK);
            if (listening) {
                ASSERT_EQ(control->StartListen(), S_OK);
                ASSERT_TRUE(PumpUntil([&] { return !sink->events.empty(); }));
            }
        }
        EXPECT_TRUE(Logged("CConnector::Close -- Closing Device")) << listening;
        const size_t delivered = sink->events.size();
        PumpInboundCalls();
        EXPECT_EQ(sink->events.size(), delivered) << "nothing follows the release";
        ComPtr<CConnectorEventRecorder> nextSink;
        ComPtr<CConnector> next = NewControl(nextSink, u"Dropped");
        UseDevice(*next, eNULL);
        EXPECT_EQ(next->Open(), S_OK);
        EXPECT_FALSE(Logged("Found double instance")) << "the dropped control left the registry";
        EXPECT_EQ(next->Close(), S_OK);
        std::filesystem::remove(TraceLogPath());
    }
}

// Lines a host that does not pump is sent: "0\n", "1\n" and so on.
std::string NumberedLines(size_t count) {
    std::string lines;
    for (size_t number = 0; number < count; ++number) {
        lines += std::to_string(number) + "\n";
    }
    return lines;
}

// The numbers of the OnData events, which must each be a whole line.
std::vector<size_t> ReceivedNumbers(const CConnectorEventRecorder& sink) {
    std::vector<size_t> numbers;
    for (const auto& event : sink.events) {
        if (event.dispid == VarnexEventDispId::OnData) {
            const std::string text(event.text.begin(), event.text.end());
            EXPECT_TRUE(!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) << text;
            numbers.push_back(std::stoul(text));
        }
    }
    return numbers;
}

// The device bytes of the lines below `sent` that did not arrive (each was dropped whole); the
// numbers that arrived must each be below `sent`.
size_t MissingBytes(const std::vector<size_t>& numbers, size_t sent) {
    std::vector<bool> seen(sent, false);
    for (const size_t number : numbers) {
        EXPECT_LT(number, sent);
        if (number < sent) {
            seen[number] = true;
        }
    }
    size_t missing = 0;
    for (size_t number = 0; number < sent; ++number) {
        missing += seen[number] ? 0 : std::to_string(number).size();
    }
    return missing;
}

// What the trace counts of the spells of drops that have ended.
struct TracedDrops {
    size_t spells = 0;
    size_t packets = 0;
    size_t bytes = 0;
};

TracedDrops TracedDropCounts() {
    TracedDrops drops;
    for (const std::string& logLine : TraceLogFixture::LogLines()) {
        const std::string text = TraceLogFixture::TextOf(logLine);
        unsigned long packets = 0;
        unsigned long bytes = 0;
        const size_t at = text.find("CReceiveThread::WriteToQueue -- ");
        if (at != std::string::npos &&
            std::sscanf(text.c_str() + at, "CReceiveThread::WriteToQueue -- %lu packets (%lu bytes)",
                        &packets, &bytes) == 2) {
            ++drops.spells;
            drops.packets += packets;
            drops.bytes += bytes;
        }
    }
    return drops;
}

// The errors the host heard of, for a failure's message.
std::string ErrorCodes(const CConnectorEventRecorder& sink) {
    std::string codes = "errors:";
    for (const auto& event : sink.events) {
        if (event.dispid == VarnexEventDispId::OnError) {
            char code[16];
            std::snprintf(code, sizeof code, " %08X", static_cast<unsigned>(event.error));
            codes += code;
        }
    }
    return codes;
}

// The trace's lines about drops, for a failure's message.
std::string DropTrace() {
    std::string lines;
    for (const std::string& logLine : TraceLogFixture::LogLines()) {
        if (logLine.find("CReceiveThread::WriteToQueue -- ") != std::string::npos) {
            lines += logLine + "\n";
        }
    }
    return lines;
}

std::vector<size_t> ConnectorOperationsTest::KeptLinesOnceCaughtUp(CConnector& control,
                                                                   CConnectorEventRecorder& sink,
                                                                   PseudoTerminal& line) {
    // The spell of drops ends at a packet kept once the host has caught up with the packets and with
    // the line's state reports, which come in on their own. The queues can be empty while the line
    // still holds the flood's tail, which may fill them past half again; once "end" has come the line
    // holds nothing more, and "after", sent once the host has caught up, ends the spell.
    const auto caughtUp = [&] {
        return Access::Listener(control).DataQueue().IsEmpty() &&
               Access::Listener(control).StateQueue().IsEmpty();
    };
    for (const std::u16string marker : {u"end", u"after"}) {
        if (!PumpUntil(caughtUp)) {
            ADD_FAILURE() << "the host never caught up";
            return {};
        }
        const auto isMarker = [&](const CConnectorEventRecorder::Event& event) {
            return event.dispid == VarnexEventDispId::OnData && event.text == marker;
        };
        line.Send(std::string(marker.begin(), marker.end()) + "\n");
        if (!PumpUntil([&] { return std::any_of(sink.events.begin(), sink.events.end(), isMarker); })) {
            ADD_FAILURE() << "the line after the flood never came";
            return {};
        }
        sink.events.erase(std::find_if(sink.events.begin(), sink.events.end(), isMarker));
    }
    std::vector<size_t> numbers = ReceivedNumbers(sink);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a line came twice";
    return numbers;
}

// A host that does not pump while a line with handshake floods: the data queue fills up to its
// bound and no further, the sender is held back by the line's own buffer, and once the host pumps
// every line arrives in order.
TEST_F(ConnectorOperationsTest, AHostThatFallsBehindHoldsTheSenderBackThenGetsEveryLine) {
    constexpr size_t kLines = 200000;
    constexpr size_t kBound = 256 << 10;
    PseudoTerminal line;
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewControl(sink);
    UseDevice(*control, eCOM, line.Path());
    ASSERT_EQ(Put(*control, VarnexDispId::RTSCTS, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control, VarnexDispId::Delimiter, Text(u"\\n")), S_OK);
    Access::Listener(*control).SetQueueBounds({kBound, kBound});
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    const std::string lines = NumberedLines(kLines);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        line.Send(lines);
        sent = true;
    });
    const CPacketQueue& queue = Access::Listener(*control).DataQueue();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!sent && queue.Bytes() + 64 < kBound && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The host stays behind a while longer: the receive thread reads no more meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(queue.Bytes(), kBound);
    EXPECT_FALSE(sent);

    ASSERT_TRUE(PumpUntil([&] { return sink->Count(VarnexEventDispId::OnData) == kLines; }));
    sender.join();
    const std::vector<size_t> numbers = ReceivedNumbers(*sink);
    for (size_t number = 0; number < numbers.size(); ++number) {
        ASSERT_EQ(numbers[number], number);
    }
    EXPECT_EQ(sink->Count(VarnexEventDispId::OnError), 0u);
    EXPECT_EQ(control->Close(), S_OK);
}

// The host is behind when it stops listening: its queue is full, so the receive thread reads no
// more and the lines wait in the system's buffer of the device (a serial line with handshake, a
// socket). The stop takes them first: the host gets every whole line that had reached the machine,
// in order, and nothing of the line the sender had not finished.
TEST_F(ConnectorOperationsTest, AStopFirstDeliversEveryWholeLineTheDeviceHolds) {
    constexpr size_t kLines = 300;
    constexpr size_t kBound = 64;
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "serial line with RTS/CTS");
        PseudoTerminal line;
        CLoopbackPeer peer;
        ComPtr<CConnectorEventRecorder> sink;
        ComPtr<CConnector> control = NewControl(sink);
        if (tcp) {
            UseDevice(*control, eTCP);
            const std::string port = std::to_string(peer.Port());
            ASSERT_EQ(Put(*control, VarnexDispId::Host, Text(u"127.0.0.1")), S_OK);
            ASSERT_EQ(Put(*control, VarnexDispId::Service, Text(std::u16string(port.begin(), port.end()))),
                      S_OK);
        } else {
            UseDevice(*control, eCOM, line.Path());
            ASSERT_EQ(Put(*control, VarnexDispId::RTSCTS, ComVariant::FromBool(true)), S_OK);
        }
        ASSERT_EQ(Put(*control, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
        ASSERT_EQ(Put(*control, VarnexDispId::Delimiter, Text(u"\\n")), S_OK);
        Access::Listener(*control).SetQueueBounds({kBound, kBound});
        ASSERT_EQ(control->Open(), S_OK);
        if (tcp) {
            ASSERT_TRUE(peer.Accept());
        }
        ASSERT_EQ(control->StartListen(), S_OK);
        // The last line is not finished.
        const std::string sent = NumberedLines(kLines) + std::to_string(kLines);
        tcp ? peer.Send(sent) : line.Send(sent);
        const CPacketQueue& queue = Access::Listener(*control).DataQueue();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (queue.IsEmpty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(queue.IsEmpty()) << "nothing was received";

        EXPECT_EQ(control->StopListen(), S_OK);
        std::vector<size_t> expected(kLines);
        std::iota(expected.begin(), expected.end(), size_t{0});
        EXPECT_EQ(ReceivedNumbers(*sink), expected);
        if (tcp) {
            // Else the close would wait for the peer's end.
            peer.Finish();
        }
        EXPECT_EQ(control->Close(), S_OK);
    }
}

// The same flood on a serial line without handshake, which cannot be held back: the line is read
// on, so the sender is never held; what exceeds the bound is dropped in whole packets, the host
// hears of it once (OnError) and the trace counts the packets and bytes; what was kept arrives
// whole and in order, and so does a line sent once the host has caught up.
TEST_F(ConnectorOperationsTest, AHostThatFallsBehindALineWithoutHandshakeLosesWholeCountedPackets) {
    constexpr size_t kLines = 100000;
    constexpr size_t kBound = 64 << 10;
    SetTraceLevel(1);
    PseudoTerminal line;
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewLineControl(sink, line, kBound);
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        line.Send(NumberedLines(kLines));
        sent = true;
    });
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!sent && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(sent) << "the sender was held back";
    // A held sender goes on once the host pumps.
    EXPECT_TRUE(PumpUntil([&] { return sent.load(); }));
    sender.join();
    EXPECT_LE(Access::Listener(*control).DataQueue().Bytes(), kBound);

    const std::vector<size_t> numbers = KeptLinesOnceCaughtUp(*control, *sink, line);
    ASSERT_FALSE(numbers.empty());
    EXPECT_LT(numbers.size(), kLines);
    // Every line that did not come was dropped whole, and the trace counted it.
    const TracedDrops traced = TracedDropCounts();
    EXPECT_GE(traced.spells, 1u);
    EXPECT_EQ(traced.packets, kLines - numbers.size());
    EXPECT_EQ(traced.bytes, MissingBytes(numbers, kLines));
    // The host hears of each spell once.
    ASSERT_TRUE(PumpUntil([&] { return sink->Count(VarnexEventDispId::OnError) == traced.spells; }));
    for (const auto& event : sink->events) {
        if (event.dispid == VarnexEventDispId::OnError) {
            EXPECT_EQ(event.error, kPacketsDroppedError);
        }
    }
    EXPECT_EQ(control->Close(), S_OK);
}

// A slow host while a line without handshake floods on and on: every delivery makes room for a few
// packets, which the line fills at once. The whole overload is one spell of drops: the host hears
// of it once or a very few times, not at every delivery, the trace's counts cover every line that
// did not come, and what was kept arrives whole and in order.
TEST_F(ConnectorOperationsTest, ASustainedOverloadOfALineWithoutHandshakeIsReportedOnce) {
    constexpr size_t kBound = 16 << 10;
    constexpr auto kOverload = std::chrono::seconds(3);
    constexpr size_t kAFewReports = 3;
    SetTraceLevel(1);
    PseudoTerminal line;
    ComPtr<CConnectorEventRecorder> sink;
    ComPtr<CConnector> control = NewLineControl(sink, line, kBound);
    // The host's handler takes 2 ms a packet.
    sink->handler = [](const CConnectorEventRecorder::Event& event) {
        if (event.dispid == VarnexEventDispId::OnData) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    ASSERT_EQ(control->Open(), S_OK);
    ASSERT_EQ(control->StartListen(), S_OK);
    std::atomic<bool> stop{false};
    size_t sent = 0;
    std::thread sender([&] {
        while (!stop) {
            std::string lines;
            for (int i = 0; i < 100; ++i) {
                lines += std::to_string(sent++) + "\n";
            }
            line.Send(lines);
        }
    });
    const auto overloadEnd = Clock::now() + kOverload;
    PumpUntil([&] { return Clock::now() >= overloadEnd; });
    stop = true;
    sender.join();

    const std::vector<size_t> numbers = KeptLinesOnceCaughtUp(*control, *sink, line);
    ASSERT_FALSE(numbers.empty());
    EXPECT_LT(numbers.size(), sent) << "nothing was dropped";
    const TracedDrops traced = TracedDropCounts();
    EXPECT_EQ(traced.packets, sent - numbers.size());
    EXPECT_EQ(traced.bytes, MissingBytes(numbers, sent));
    const size_t reports = sink->Count(VarnexEventDispId::OnError);
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, kAFewReports);
    EXPECT_EQ(reports, traced.spells) << DropTrace() << ErrorCodes(*sink);
    EXPECT_EQ(control->Close(), S_OK);
}

// The text after "#" in Service is the keep-alive time in milliseconds: the connected socket has
// keep-alive on with that idle time in seconds, probes a second apart; without it, none.
TEST_F(ConnectorOperationsTest, KeepAliveTimeInTheServiceSwitchesKeepAliveOnTheSocket) {
    struct Case {
        std::string suffix;
        int enabled;
        int idleSeconds;
    };
    for (const Case& c : {Case{"#30000", 1, 30}, Case{"#1500", 1, 2}, Case{"", 0, 0}, Case{"#0", 0, 0}}) {
        CLoopbackPeer peer;
        ComPtr<CConnectorEventRecorder> sink;
        ComPtr<CConnector> control = NewControl(sink);
        const std::string service = std::to_string(peer.Port()) + c.suffix;
        UseDevice(*control, eTCP);
        ASSERT_EQ(Put(*control, VarnexDispId::Host, Text(u"127.0.0.1")), S_OK);
        ASSERT_EQ(Put(*control, VarnexDispId::Service, Text(std::u16string(service.begin(), service.end()))),
                  S_OK);
        ASSERT_EQ(control->Open(), S_OK) << service;
        ASSERT_TRUE(peer.Accept());
        const CLoopbackPeer::KeepAlive options = peer.DeviceKeepAlive();
        ASSERT_NE(options.enabled, -1) << "the control's socket was not found";
        EXPECT_EQ(options.enabled != 0, c.enabled != 0) << service;
        if (c.enabled != 0) {
            EXPECT_EQ(options.idleSeconds, c.idleSeconds) << service;
            EXPECT_EQ(options.intervalSeconds, 1) << service;
            EXPECT_EQ(options.probes, 10) << service;
        }
        // The peer ends first, so that the close does not wait for it.
        peer.Finish();
        control->Close();
    }
}

} // namespace
