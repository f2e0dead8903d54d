#pragma once

#include "foundation/strings/AStr.h"

#include <cstdint>
#include <optional>
#include <string>

namespace MRBUpdateLib {

// No proxy found in the user's settings.
inline constexpr int32_t kNoSystemProxy = 1359;

// The current user's proxy for HTTP (or HTTPS) addresses: the environment's http_proxy, then
// HTTP_PROXY (https_proxy and HTTPS_PROXY for HTTPS), read as "[http://]host[:port][/]" with a
// bracketed IPv6 host allowed; port 0 when it names none. Returns 0, or kNoSystemProxy with an
// empty host and port 0 when none is set or the setting carries credentials or another scheme,
// which libcurl then reads from the environment by itself.
int32_t GetSystemProxy(int32_t& port, plx::CAStr& host, bool https = false);

// Whether a proxy host can stand in an address as it is: no "/@?#", blanks or control
// characters, and a ":" only inside a bracketed IPv6 address.
bool IsValidProxyHost(const char* host);

// The proxy address for one check: "http://host:port/", port 0 meaning 80. None for an empty
// host (the transfer then follows the environment), nor for an invalid host or port.
std::optional<std::string> ProxyUrl(const char* host, int32_t port);

} // namespace MRBUpdateLib
