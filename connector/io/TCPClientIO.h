#pragma once

#include "connector/io/TCPIO.h"

// A TCP client (holder type code 4). Open takes "Hostname:Servicename" (an IPv4 host name or
// address; a port number or a TCP service name) and, as its parameter, a keep-alive time in
// milliseconds (empty or 0: no keep-alive). A connection that finds no peer (refused, unreachable)
// is 0x80072751, one that does not complete in the time-out 0x800705B4.
class CTCPClientIO : public CTCPIO {
public:
    CTCPClientIO() = default;
    ~CTCPClientIO() override = default;

protected:
    HRESULT DeviceOpen(const char* device, int32_t timeoutMs, const char* extra) override;
};
