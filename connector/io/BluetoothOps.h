#pragma once

#include "platform/com/HResult.h"

#include <bluetooth/bluetooth.h>
#include <cstdint>

// What the Bluetooth client asks of the Bluetooth stack (BlueZ): an RFCOMM socket, its connection
// and the service search for the Serial Port profile. Tests put a fake in its place, since the
// test machines have no Bluetooth.
class CBluetoothOps {
public:
    CBluetoothOps() = default;
    virtual ~CBluetoothOps() = default;
    CBluetoothOps(const CBluetoothOps&) = delete;
    CBluetoothOps& operator=(const CBluetoothOps&) = delete;

    // A new RFCOMM stream socket, non-blocking and closed on exec; -1 with errno on failure
    // (EAFNOSUPPORT where the kernel has no Bluetooth).
    virtual int OpenSocket();
    // Starts the connection to an RFCOMM channel of the device: 0 or the errno of connect()
    // (EINPROGRESS: under way).
    virtual int Connect(int fd, const bdaddr_t& device, uint8_t channel);
    // The RFCOMM channel of the device's Serial Port service (class 0x1101), asked by SDP within
    // `timeoutMs`: S_OK; 0x80072751 when the device has no such service or cannot be reached;
    // 0x800705B4 when it did not answer in time, or the host is ending.
    virtual HRESULT FindSerialPortChannel(const bdaddr_t& device, int32_t timeoutMs, uint8_t& channel);
};
