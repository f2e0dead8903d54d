/*
 * Checks the Bluetooth device search over the system bus: parsing of colon-separated addresses,
 * and failure when the bus, the Bluetooth daemon or a powered adapter is missing. It also checks
 * devices listed with their names, a bus that stops mid-search, and the interface dialog filling
 * its device list from a search. Each test builds its own SystemBusMock, adding adapters and
 * devices before a CBlueZSearch is made. Tests that expect devices pass a nonzero duration to the
 * search; failure tests pass 0ms.
 */
#include "config_ui/dialogs/BlueZSearch.h"

#include "app/document/VarnexSettings.h"
#include "config_ui/dialogs/InterfaceDialog.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/config_ui/dialogs/SystemBusMock.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <future>

using namespace std::chrono_literals;
using namespace dialog_driver;

namespace {

// The error every case without a usable adapter expects from Search, kept as the signed 32-bit
// value the result carries.
constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002);

TEST(BlueZSearch, ParsesAddressesMostSignificantByteFirst) {
    // Six hex pairs joined by colons, the first pair the highest byte: "00:1A:7D:DA:71:13" gives
    // 0x001A7DDA7113, and lowercase digits are read as well. Five pairs, dashes, a non-hex digit
    // or empty text are refused.
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"00:1A:7D:DA:71:13", 0x001A7DDA7113}, {"ab:cd:ef:01:23:45", 0xABCDEF012345},
        {"00:1A:7D:DA:71", std::nullopt},      {"00-1A-7D-DA-71-13", std::nullopt},
        {"00:1A:7D:DA:71:1G", std::nullopt},   {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        uint64_t address = 0;
        const bool parsed = CBlueZSearch::ParseAddress(text, address);
        EXPECT_EQ(parsed, expected.has_value()) << text;
        // The address is compared only after a successful parse; what a refused parse leaves in it
        // is not checked.
        if (parsed && expected) {
            EXPECT_EQ(address, *expected) << text;
        }
    }
}

TEST(BlueZSearch, FailsWithoutAReachableBus) {
    // A bus address naming a socket path that does not exist makes the connection itself fail,
    // before any daemon is asked.
    const testing_support::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/dravik-test-bus");
    EXPECT_EQ(CBlueZSearch(0ms).Search().error, kNoInterface);
}

TEST(BlueZSearch, FailsWithoutTheBluetoothDaemon) {
    // Without StartBluez the bus answers but no Bluetooth daemon is on it.
    SystemBusMock bus;
    EXPECT_EQ(CBlueZSearch(0ms).Search().error, kNoInterface);
}

TEST(BlueZSearch, FailsWithoutAnAdapterOrWithItSwitchedOff) {
    SystemBusMock bus;
    ASSERT_TRUE(bus.StartBluez());
    // With the daemon up but no adapter, the search fails. An adapter that holds a known device
    // but is switched off must also fail and report no devices.
    EXPECT_EQ(CBlueZSearch(0ms).Search().error, kNoInterface);
    bus.AddAdapter("hci0");
    bus.AddDevice("hci0", "11:22:33:44:55:66", "Phone");
    bus.SetPowered("hci0", false);
    const BluetoothSearchResult result = CBlueZSearch(0ms).Search();
    EXPECT_EQ(result.error, kNoInterface);
    EXPECT_TRUE(result.devices.empty());
}

TEST(BlueZSearch, FindsTheAdaptersDevicesWithTheirNamesAndAddresses) {
    SystemBusMock bus;
    ASSERT_TRUE(bus.StartBluez());
    bus.AddAdapter("hci0");
    bus.AddDevice("hci0", "00:1A:7D:DA:71:13", "Sensor");
    bus.AddDevice("hci0", "AB:CD:EF:01:23:45", "");
    BluetoothSearchResult result = CBlueZSearch(200ms).Search();
    ASSERT_EQ(result.error, 0);
    // Sorted by address so the checks do not depend on the order the daemon reports devices in.
    std::sort(result.devices.begin(), result.devices.end(),
              [](const BluetoothDevice& a, const BluetoothDevice& b) { return a.address < b.address; });
    ASSERT_EQ(result.devices.size(), 2u);
    EXPECT_EQ(result.devices[0].address, 0x001A7DDA7113u);
    EXPECT_EQ(result.devices[0].name, "Sensor");
    EXPECT_EQ(result.devices[1].address, 0xABCDEF012345u);
    // A device with an empty name is listed under a fixed placeholder text.
    EXPECT_EQ(result.devices[1].name, "Device name unavailable");
}

TEST(BlueZSearch, ABusThatStopsDuringTheSearchEndsItAsAFailureAndTheProcessGoesOn) {
    SystemBusMock bus;
    ASSERT_TRUE(bus.StartBluez());
    bus.AddAdapter("hci0");
    bus.AddDevice("hci0", "00:1A:7D:DA:71:13", "Sensor");
    // The search runs on another thread for 1.5 s so the bus can be stopped 0.5 s into it; get()
    // returning shows the search ends with an error instead of hanging.
    std::future<BluetoothSearchResult> search =
        std::async(std::launch::async, [] { return CBlueZSearch(1500ms).Search(); });
    std::this_thread::sleep_for(500ms);
    bus.StopBus();
    const BluetoothSearchResult result = search.get();
    EXPECT_NE(result.error, 0);
    EXPECT_TRUE(result.devices.empty());
}

TEST(BlueZSearch, TheInterfaceDialogListsWhatTheDaemonFound) {
    SystemBusMock bus;
    ASSERT_TRUE(bus.StartBluez());
    bus.AddAdapter("hci0");
    bus.AddDevice("hci0", "00:1A:7D:DA:71:13", "Sensor");
    bus.AddDevice("hci0", "AB:CD:EF:01:23:45", "");
    CVarnexSettings settings;
    settings.SetDefaults();
    settings.IOType = 6;
    // The lowercase stored address matches "Sensor", which the list shows second, so index 1 is
    // selected. Choosing index 0 writes that device's address back in lowercase and marks the
    // document modified.
    settings.BTHHost = "00:1a:7d:da:71:13";
    wxDocument document;
    CBlueZSearch search(200ms);
    testing_support::ScopedModalAnswers answers;
    CInterfaceDialog dialog(settings, document, search, nullptr);
    answers.RunModal(dialog, [&] {
        auto& devices = Find<wxChoice>(dialog, 215);
        ASSERT_EQ(devices.GetCount(), 2u);
        EXPECT_EQ(devices.GetString(0), "Device name unavailable");
        EXPECT_EQ(devices.GetString(1), "Sensor");
        EXPECT_EQ(devices.GetSelection(), 1);
        Choose(devices, 0);
        Press(dialog, wxID_OK);
    });
    EXPECT_STREQ(settings.BTHHost.c_str(), "ab:cd:ef:01:23:45");
    EXPECT_TRUE(document.IsModified());
}

} // namespace
