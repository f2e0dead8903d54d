#include "platform/devices/DeviceNames.h"
#include "platform/devices/SerialPorts.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/UniqueFd.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(DeviceNames, WindowsNamesWithoutLinksMapToTheLinuxDevices) {
    // The number is shifted down by one: COM10 gives ttyS9 and COM256, the highest accepted, gives
    // ttyS255.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"COM1", "/dev/ttyS0"},           {"com3", "/dev/ttyS2"},
        {"\\\\.\\COM10", "/dev/ttyS9"},   {"\\\\.\\cOm2", "/dev/ttyS1"},
        {"COM256", "/dev/ttyS255"},       {"LPT1", "/dev/parport0"},
        {"lpt2", "/dev/parport1"},        {"\\\\.\\LPT3", "/dev/parport2"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"/tmp/some file", "/tmp/some file"},
    };
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(ResolveDeviceName(name), path) << name;
    }
}

TEST(DeviceNames, AnythingElseIsFileNotFound) {
    // COM0 and COM257 fall outside 1..256, and COM01 has a leading zero. Names such as ttyS0 and
    // dev/ttyS0 are neither Windows names nor absolute paths.
    for (const std::string_view name : {"", "COM", "COM0", "COM01", "COM257", "COM1x", "COM-1", "ttyS0",
                                        "NUL", "\\\\.\\", "\\\\.\\ttyS0", "dev/ttyS0", "COM 1", "AUX1"}) {
        // The last error is cleared first, so the check shows that the failing call set it.
        SetLastError(0);
        EXPECT_EQ(ResolveDeviceName(name), std::nullopt) << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
    }
}

TEST(DeviceNames, ALinkInTheDeviceFolderWinsAndReachesItsDevice) {
    int master = -1;
    int slave = -1;
    // openpty gives a terminal pair where bytes written to the slave side are read from the master
    // side, which shows the resolved link reaches a working device.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const UniqueFd masterFd(master);
    const UniqueFd slaveFd(slave);
    const testing_support::ScopedTempDir config;
    // Pointing XDG_CONFIG_HOME at the temporary folder puts the link folder inside it.
    const testing_support::ScopedEnv env("XDG_CONFIG_HOME", config.Path().string());
    EXPECT_EQ(DeviceLinkFolder(), config.PathWithSlash() + "calvaro/devices/");
    fs::create_directories(DeviceLinkFolder());
    // The link is named in lower case, yet both "COM3" and "\\.\com3" find it.
    fs::create_symlink(ttyname(slave), DeviceLinkFolder() + "com3");

    for (const std::string_view name : {"COM3", "\\\\.\\com3"}) {
        const auto path = ResolveDeviceName(name);
        // The resolved path is the link itself, not its target.
        ASSERT_EQ(path, DeviceLinkFolder() + "com3") << name;
        const UniqueFd port(open(path->c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(port.IsValid());
        ASSERT_EQ(write(port.Get(), "x", 1), 1);
        char echoed = 0;
        ASSERT_EQ(read(master, &echoed, 1), 1);
        EXPECT_EQ(echoed, 'x');
    }
    // Without a link, the fixed mapping still applies.
    EXPECT_EQ(ResolveDeviceName("COM4"), "/dev/ttyS3") << "no link for COM4";
}

TEST(SerialPorts, ListsPortsThatAnswerThenUsbThenStableNames) {
    const testing_support::ScopedTempDir dev;
    const fs::path root = dev.Path();
    fs::create_directories(root / "serial" / "by-id");
    // These are plain files. ttyS entries are listed only if they answer as ports, and ttyUSBx,
    // tty0 and ttyprintk do not match the expected patterns.
    for (const char* name : {"ttyS0", "ttyS1", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyUSBx", "tty0",
                             "ttyprintk", "serial/by-id/usb-b-port0", "serial/by-id/usb-a-port0"}) {
        std::ofstream(root / name) << "";
    }
    // USB ports are ordered by number (2 before 10, unlike text order), then come ACM ports, then
    // the by-id names in sorted order.
    const std::vector<std::string> expected = {
        (root / "ttyUSB2").string(),
        (root / "ttyUSB10").string(),
        (root / "ttyACM0").string(),
        (root / "serial/by-id/usb-a-port0").string(),
        (root / "serial/by-id/usb-b-port0").string(),
    };
    EXPECT_EQ(ListSerialPorts(root.string()), expected) << "plain files named ttyS* do not answer as ports";
}

TEST(SerialPorts, AnEmptyDeviceFolderHasNone) {
    const testing_support::ScopedTempDir dev;
    EXPECT_TRUE(ListSerialPorts(dev.Path().string()).empty());
}

} // namespace
} // namespace platform
