/*
 * Lists serial port paths under a device folder: numbered ttyS nodes that report a UART, then
 * numbered ttyUSB and ttyACM nodes without probing them, then every serial/by-id entry sorted by
 * path. Numbered nodes sort by their number, so ttyS2 comes before ttyS10, and a folder that
 * cannot be read contributes nothing.
 */
#include "platform/devices/SerialPorts.h"

#include "platform/files/UniqueFd.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// An unused legacy port opens but reports no UART.
bool AnswersAsSerialPort(const std::string& path) {
    // Opened non-blocking and without becoming the controlling terminal, so the probe neither
    // waits on the line nor takes the terminal over; the descriptor closes when fd leaves scope,
    // and the ioctl runs only when the open succeeded.
    const UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    serial_struct info{};
    return fd.IsValid() && ioctl(fd.Get(), TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
}

unsigned NumberAfter(std::string_view name, std::string_view prefix) {
    unsigned number = 0;
    // The caller has already checked that only digits follow; a number too large for unsigned
    // leaves number at 0, so such an entry sorts first.
    std::from_chars(name.data() + prefix.size(), name.data() + name.size(), number);
    return number;
}

// The entries of folder whose names are prefix + a number, sorted by that number.
std::vector<std::string> NumberedEntries(const fs::path& folder, std::string_view prefix) {
    std::vector<std::pair<unsigned, std::string>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > prefix.size() && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            found.emplace_back(NumberAfter(name, prefix), entry.path().string());
        }
    }
    // Pairs sort by number, then by path when two names share a number, as ttyS1 and ttyS01 do.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& item : found) {
        paths.push_back(std::move(item.second));
    }
    return paths;
}

std::vector<std::string> SortedEntries(const fs::path& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

std::vector<std::string> ListSerialPorts(std::string_view deviceFolder) {
    const fs::path folder(deviceFolder);
    std::vector<std::string> ports;
    for (auto& path : NumberedEntries(folder, "ttyS")) {
        if (AnswersAsSerialPort(path)) {
            ports.push_back(std::move(path));
        }
    }
    for (const std::string_view prefix : {"ttyUSB", "ttyACM"}) {
        auto paths = NumberedEntries(folder, prefix);
        ports.insert(ports.end(), paths.begin(), paths.end());
    }
    // These are appended without comparing them to the nodes already listed, so one port can
    // appear both under its node and under its by-id name.
    auto stable = SortedEntries(folder / "serial" / "by-id");
    ports.insert(ports.end(), stable.begin(), stable.end());
    return ports;
}

} // namespace platform
