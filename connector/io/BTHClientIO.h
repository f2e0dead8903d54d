#pragma once

#include "connector/io/BluetoothOps.h"
#include "connector/io/TCPIO.h"

#include <memory>

// A Bluetooth client over RFCOMM (holder type code 6). Open takes the device address
// "xx:xx:xx:xx:xx:xx" and, as its parameter, the RFCOMM channel 1-30; a channel of 0 or none is
// found by asking the device for its Serial Port service. The device must have been paired before
// (bluetoothctl). Results as the TCP client's; a kernel without Bluetooth gives 0x8007273F.
class CBTHClientIO : public CTCPIO {
public:
    CBTHClientIO();
    // Tests put a fake in place of the Bluetooth stack that the test machines lack.
    explicit CBTHClientIO(std::unique_ptr<CBluetoothOps> ops);
    ~CBTHClientIO() override = default;

protected:
    HRESULT DeviceOpen(const char* device, int32_t timeoutMs, const char* extra) override;

private:
    std::unique_ptr<CBluetoothOps> ops_;
};
