/*
 * Implements the fixture. SetUp initialises COM on the test thread, registers the connector once,
 * and links COM7 in the device link folder to the pseudo-terminal. It then creates the control and
 * advises the recording sink before setting IOType and Device. TearDown closes the control,
 * releases both objects, removes the link and uninitialises COM. The pump helpers let the host
 * thread run calls from the receive thread while a test waits.
 */
#include "tests/connector/packets/ListeningControlTest.h"

#include "connector/control/DeviceType.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/PumpingWait.h"
#include "platform/devices/DeviceNames.h"
#include "tests/connector/control/ControlTestSupport.h"

#include <cstdlib>
#include <sys/wait.h>

namespace {

void RegisterConnectorOnce() {
    // The static local runs the registration once per process. Later SetUp calls only assert the
    // stored result, so one failed registration fails every test.
    static const bool registered = [] {
        const std::string command = std::string(REGSVR_COMMAND) + " " + VARNEX_LIBRARY + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // Registration counts as done only when the command exited normally with status 0.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    ASSERT_TRUE(registered);
}

} // namespace

void ListeningControlTest::SetUp() {
    using namespace control_test;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    RegisterConnectorOnce();
    std::filesystem::create_directories(platform::DeviceLinkFolder());
    link_ = platform::DeviceLinkFolder() + "com7";
    // A link left by an earlier run is removed first, since create_symlink fails when the path
    // exists.
    std::filesystem::remove(link_);
    std::filesystem::create_symlink(line_.SlavePath(), link_);

    control_ = CConnector::Create();
    sink_ = CConnectorEventRecorder::Create();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control_->FindConnectionPoint(DIID__IVarnexEvents, &point), S_OK);
    DWORD cookie = 0;
    // The sink is advised before any property is set or the port opened, so it receives every
    // event the test provokes.
    ASSERT_EQ(point->Advise(sink_.Get(), &cookie), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::IOType, ComVariant::FromLong(eCOM)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Device, Text(u"COM7")), S_OK);
}

void ListeningControlTest::TearDown() {
    if (control_) {
        // The control is closed before the pointers are released and before CoUninitialize, while
        // COM is still initialised on this thread.
        control_->Close();
    }
    control_ = nullptr;
    sink_ = nullptr;
    std::filesystem::remove(link_);
    CoUninitialize();
}

void ListeningControlTest::PumpOnce() {
    // Waits up to 20 ms for messages, then runs pending inbound calls, so PumpUntil tests its
    // condition about every 20 ms.
    MsgWaitForMultipleObjects({}, 20);
    PumpInboundCalls();
}

void ListeningControlTest::PumpFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    // PumpFor reuses PumpUntil with a deadline as its condition. PumpUntil's own 30-second cap
    // lies far beyond the few hundred milliseconds the tests ask for.
    PumpUntil([until] { return std::chrono::steady_clock::now() >= until; });
}

std::vector<std::u16string> ListeningControlTest::Packets() const {
    std::vector<std::u16string> packets;
    for (const auto& event : sink_->events) {
        if (event.dispid == VarnexEventDispId::OnData) {
            packets.push_back(event.text);
        }
    }
    return packets;
}
