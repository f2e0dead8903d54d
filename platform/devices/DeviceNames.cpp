/*
 * Turns a stored device name into a path to open: absolute paths pass through, COM and LPT names
 * (bare or behind \\.\) become the user's link for that port when it exists, else the kernel node
 * numbered one below the port; any other name gives nullopt with last error ERROR_FILE_NOT_FOUND.
 */
#include "platform/devices/DeviceNames.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/UserConfigFolder.h"

#include <charconv>
#include <strings.h>
#include <sys/stat.h>

namespace platform {
namespace {

struct DeviceKind {
    std::string_view prefix;     // as the name writes it, compared without case
    std::string_view linkName;   // the link's name without its number
    std::string_view devicePath; // the fallback, numbered from 0
};

constexpr DeviceKind kDeviceKinds[] = {
    {"COM", "com", "/dev/ttyS"},
    {"LPT", "lpt", "/dev/parport"},
};

constexpr std::string_view kWin32DevicePrefix = "\\\\.\\";
constexpr unsigned kHighestPortNumber = 256;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The port number of "1".."256", written without leading zeros.
std::optional<unsigned> PortNumber(std::string_view digits) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Rejects trailing non-digits, a sign, values that overflow unsigned, a leading zero ("0" and
    // "01" alike) and anything above 256; digits must not be empty, which ResolvePortName makes
    // sure of before calling.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' ||
        number > kHighestPortNumber) {
        return std::nullopt;
    }
    return number;
}

// lstat does not follow links, so a link whose target is gone still counts as present and is the
// path returned.
bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

std::optional<std::string> ResolvePortName(std::string_view name) {
    if (name.starts_with(kWin32DevicePrefix)) {
        name.remove_prefix(kWin32DevicePrefix.size());
    }
    for (const auto& kind : kDeviceKinds) {
        // A bare "COM" or "LPT" without a number is skipped and, matching no other kind, ends as
        // nullopt.
        if (!StartsWithNoCase(name, kind.prefix) || name.size() == kind.prefix.size()) {
            continue;
        }
        const auto number = PortNumber(name.substr(kind.prefix.size()));
        // A name that has a known prefix but a bad number ends the search here; no other kind is
        // tried.
        if (!number) {
            return std::nullopt;
        }
        const std::string link = DeviceLinkFolder() + std::string(kind.linkName) + std::to_string(*number);
        // Example: "com3" gives the link "com3" in the folder when present, else /dev/ttyS2.
        return Exists(link) ? link : std::string(kind.devicePath) + std::to_string(*number - 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ResolveDeviceName(std::string_view name) {
    if (name.starts_with('/')) {
        return std::string(name);
    }
    auto path = ResolvePortName(name);
    if (!path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return path;
}

std::string DeviceLinkFolder() {
    return UserConfigFolder() + "devices/";
}

} // namespace platform
