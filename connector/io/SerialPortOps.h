#pragma once

#include "connector/io/SerialStateTables.h"

#include <cstdint>

// Counters of line events that a serial driver keeps; a wait compares two samples to see
// which events happened in between.
struct SerialLineCounters {
    uint32_t cts = 0;
    uint32_t dsr = 0;
    uint32_t ring = 0;
    uint32_t dcd = 0;
    uint32_t frame = 0;
    uint32_t overrun = 0;
    uint32_t parity = 0;
    uint32_t brk = 0;
    uint32_t bufferOverrun = 0;

    bool operator==(const SerialLineCounters&) const = default;
};

// The serial port's modem lines, event counters, control functions and output queue. A
// pseudo-terminal has no modem lines and no counters (ENOTTY) and queues no output, so tests put
// a fake in their place; a real port takes these as they are. Every operation returns 0 or an errno value.
class CSerialPortOps {
public:
    virtual ~CSerialPortOps() = default;

    // The modem status as MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON.
    virtual int GetModemStatus(int fd, uint32_t& status);
    virtual int GetLineCounters(int fd, SerialLineCounters& counters);
    // DTR and RTS, the XON/XOFF output state and the break state.
    virtual int Control(int fd, SerialControl function);
    // The bytes written and not yet handed to the line's hardware.
    virtual int QueuedOutput(int fd, int32_t& queued);
    // Whether the line's hardware has sent every character it was handed. Only some drivers can
    // tell (ENOTTY from the others, USB adapters and pseudo-terminals among them).
    virtual int TransmitterEmpty(int fd, bool& empty);
};
