#include "connector/io/TcpNames.h"

#include "connector/trace/TraceCall.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/WinError.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <netdb.h>
#include <sys/socket.h>

namespace {

HRESULT Fail(const CTraceCall& call, const std::string& caller, const char* what, uint32_t error) {
    const HRESULT hr = platform::HRESULT_FROM_WIN32(error);
    call.Error((caller + " -- " + what).c_str(), hr);
    return hr;
}

// The leading decimal number of the text, as atoi reads it, without its overflow.
long long LeadingNumber(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? -1 : value;
}

} // namespace

std::optional<HostService> SplitHostService(const char* text) {
    const std::string whole = text != nullptr ? text : "";
    const size_t colon = whole.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    return HostService{whole.substr(0, colon), whole.substr(colon + 1)};
}

HRESULT ResolveTcpPort(const std::string& service, uint16_t& port, const CTraceCall& call,
                       const std::string& caller) {
    const long long number = LeadingNumber(service);
    if (number != 0) {
        // A number is taken as it is, never cut to 16 bits: 70000 is no port, not 4464.
        if (number < 1 || number > 65535) {
            return Fail(call, caller, "WSAHtons()", platform::WSAEINVAL);
        }
        port = static_cast<uint16_t>(number);
        return S_OK;
    }
    servent entry{};
    servent* found = nullptr;
    std::array<char, 1024> buffer{};
    if (getservbyname_r(service.c_str(), "tcp", &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return Fail(call, caller, "getservbyname()", platform::WSANO_DATA);
    }
    port = ntohs(static_cast<uint16_t>(found->s_port));
    return S_OK;
}

HRESULT ResolveHostAddress(const std::string& host, in_addr& address, const CTraceCall& call,
                           const std::string& caller) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
        return Fail(call, caller, "gethostbyname()",
                    result != 0 ? platform::SocketErrorFromGaiError(result) : platform::WSAHOST_NOT_FOUND);
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return S_OK;
}
