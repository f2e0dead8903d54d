/*
 * Reads the user's proxy from the environment, checks proxy host names, and builds the proxy URL
 * for the list download. GetSystemProxy chooses the variables for the scheme through FirstSet,
 * then ParseProxySetting splits out host and port and vets the host with IsValidProxyHost.
 * ProxyUrl applies the same host check and fills in port 80 when none is given.
 */
#include "config_ui/update/SystemProxy.h"

#include "foundation/strings/AsciiText.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace MRBUpdateLib {

namespace {

constexpr int32_t kDefaultHttpPort = 80;
constexpr int32_t kHighestPort = 65535;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (plx::ToAsciiLower(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The first of the variables that is set and not empty.
const char* FirstSet(const char* lower, const char* upper) {
    // The lowercase name is tried first, and an empty value counts as unset.
    for (const char* name : {lower, upper}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return nullptr;
}

// "[http://]host[:port][/]" into host and port; false for anything else.
bool ParseProxySetting(std::string_view text, plx::CAStr& host, int32_t& port) {
    if (StartsWithNoCase(text, "http://")) {
        text.remove_prefix(7);
    } else if (text.find("://") != std::string_view::npos) {
        return false;
    }
    if (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    std::size_t hostEnd = text.size();
    // A bracketed IPv6 host keeps its brackets and colons. "[::1]:8080" gives host "[::1]" and
    // rest ":8080".
    if (!text.empty() && text.front() == '[') {
        hostEnd = text.find(']');
        if (hostEnd == std::string_view::npos) {
            return false;
        }
        ++hostEnd;
    } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        hostEnd = colon;
    }
    const std::string hostText(text.substr(0, hostEnd));
    std::string_view rest = text.substr(hostEnd);
    int32_t portValue = 0;
    if (!rest.empty()) {
        // A length of 2 to 6 allows ":" plus 1 to 5 digits, so the value cannot overflow before
        // the range test. ":99999" is refused, and ":0" gives port 0, later read as 80.
        if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) {
            return false;
        }
        for (const char c : rest.substr(1)) {
            if (c < '0' || c > '9') {
                return false;
            }
            portValue = portValue * 10 + (c - '0');
        }
        if (portValue > kHighestPort) {
            return false;
        }
    }
    // A setting such as "user:pw@h" has already failed on its port digits. A host holding '@' or
    // '/' fails here.
    if (hostText.empty() || !IsValidProxyHost(hostText.c_str())) {
        return false;
    }
    host = hostText.c_str();
    port = portValue;
    return true;
}

} // namespace

bool IsValidProxyHost(const char* host) {
    if (host == nullptr || *host == '\0') {
        return false;
    }
    const std::string_view text(host);
    // "[]" is too short to count as bracketed, so it fails on its '[' below.
    const bool bracketed = text.size() > 2 && text.front() == '[' && text.back() == ']';
    const std::string_view inner = bracketed ? text.substr(1, text.size() - 2) : text;
    for (const char c : inner) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F || std::strchr("/@?#[]", c) != nullptr || (c == ':' && !bracketed)) {
            return false;
        }
    }
    return true;
}

int32_t GetSystemProxy(int32_t& port, plx::CAStr& host, bool https) {
    // Clearing first means every failure path leaves an empty host and port 0.
    host.Empty();
    port = 0;
    const char* setting =
        https ? FirstSet("https_proxy", "HTTPS_PROXY") : FirstSet("http_proxy", "HTTP_PROXY");
    if (setting == nullptr || !ParseProxySetting(setting, host, port)) {
        host.Empty();
        port = 0;
        return kNoSystemProxy;
    }
    return 0;
}

std::optional<std::string> ProxyUrl(const char* host, int32_t port) {
    if (host == nullptr || *host == '\0' || !IsValidProxyHost(host) || port < 0 || port > kHighestPort) {
        return std::nullopt;
    }
    return "http://" + std::string(host) + ":" + std::to_string(port == 0 ? kDefaultHttpPort : port) + "/";
}

} // namespace MRBUpdateLib
