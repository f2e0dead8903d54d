#pragma once

#include "platform/com/HResult.h"

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <string>

class CTraceCall;

// The names of a TCP device's "Hostname:Servicename" text. Failures are traced as error lines
// that begin with `caller` ("CTCPClientIO::DeviceOpen" and the like) and returned as HRESULTs.

struct HostService {
    std::string host;
    std::string service;
};

// Splits at the first ":"; nothing when there is none. The text may be of any length.
std::optional<HostService> SplitHostService(const char* text);

// The port of a service: its decimal value (leading digits, as a number read by atoi), or, when
// that is 0, the TCP port the services database gives for the name. A number outside 1-65535 is
// 0x80072726 ("-- WSAHtons()"); an unknown name 0x80072AFC ("-- getservbyname()").
HRESULT ResolveTcpPort(const std::string& service, uint16_t& port, const CTraceCall& call,
                       const std::string& caller);

// The first IPv4 address of a host name or dotted address ("-- gethostbyname()" on failure:
// 0x80072AF9 for an unknown name, 0x80072AFA when no answer came).
HRESULT ResolveHostAddress(const std::string& host, in_addr& address, const CTraceCall& call,
                           const std::string& caller);
