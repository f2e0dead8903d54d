#pragma once

#include "connector/io/TCPIO.h"
#include "platform/files/UniqueFd.h"

// A TCP server for one client (holder type code 5; the control never asks for it). Open takes
// "Hostname:Servicename" like the client, uses only the service, listens on every local address
// for that port and waits up to the time-out (0x800705B4) for one client, whose connection becomes
// the device's. The listening socket is kept until Close.
class CTCPServerIO : public CTCPIO {
public:
    CTCPServerIO() = default;
    ~CTCPServerIO() override;

    HRESULT Close(int32_t timeoutMs) override;

protected:
    HRESULT DeviceOpen(const char* device, int32_t timeoutMs, const char* extra) override;

private:
    HRESULT Listen(uint16_t port, const CTraceCall& call);

    // Open and Close run on the control's thread only (the control serialises them).
    platform::UniqueFd listening_;
};
