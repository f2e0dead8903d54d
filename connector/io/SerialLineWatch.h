#pragma once

#include "connector/io/SerialPortOps.h"

#include <cstdint>
#include <optional>

// Sees the line events of a serial port (EV_CTS, EV_DSR, EV_RLSD, EV_RING, EV_BREAK, EV_ERR,
// EV_TXEMPTY) by comparing samples of its event counters, modem status and output queue, since
// Linux has no cancellable wait for them. Whatever the port cannot report (a pseudo-terminal has
// neither counters nor modem lines) is left out.
class CSerialLineWatch {
public:
    // Takes the first sample.
    CSerialLineWatch(int fd, CSerialPortOps& ops);

    // Samples again; the event bits of what changed since the previous sample.
    uint32_t Changes();

private:
    struct Sample {
        std::optional<SerialLineCounters> counters;
        std::optional<uint32_t> modemStatus;
        std::optional<int32_t> outputQueue;
    };

    Sample Take() const;

    int fd_;
    CSerialPortOps& ops_;
    Sample last_;
};
