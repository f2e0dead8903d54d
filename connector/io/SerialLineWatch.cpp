/*
 * Turns successive samples of a port's line state into event bits. The constructor stores a first
 * sample, and each Changes call takes a new one, compares it with the stored one and then keeps it
 * for the next call. Counter differences are used when both samples have counters; the
 * modem-status bits are compared only when either sample lacks them. The output-queue check runs
 * in either case.
 */
#include "connector/io/SerialLineWatch.h"

#include <sys/ioctl.h>

namespace {

// Any change in a counter sets its event, however far it moved; the four error counters share
// EV_ERR.
uint32_t CounterEvents(const SerialLineCounters& before, const SerialLineCounters& now) {
    uint32_t events = 0;
    events |= before.cts != now.cts ? EV_CTS : 0;
    events |= before.dsr != now.dsr ? EV_DSR : 0;
    events |= before.dcd != now.dcd ? EV_RLSD : 0;
    events |= before.ring != now.ring ? EV_RING : 0;
    events |= before.brk != now.brk ? EV_BREAK : 0;
    const bool lineError = before.frame != now.frame || before.overrun != now.overrun ||
                           before.parity != now.parity || before.bufferOverrun != now.bufferOverrun;
    events |= lineError ? EV_ERR : 0;
    return events;
}

// Without counters, the modem status shows changes of the lines that were held long enough to be
// sampled, and a ring by its rising edge.
uint32_t ModemEvents(uint32_t before, uint32_t now) {
    const uint32_t changed = before ^ now;
    uint32_t events = 0;
    events |= (changed & MS_CTS_ON) != 0 ? EV_CTS : 0;
    events |= (changed & MS_DSR_ON) != 0 ? EV_DSR : 0;
    events |= (changed & MS_RLSD_ON) != 0 ? EV_RLSD : 0;
    // Masking with now keeps only a ring line that is up in this sample, so a ring that ends sets
    // nothing.
    events |= (changed & now & MS_RING_ON) != 0 ? EV_RING : 0;
    return events;
}

} // namespace

// last_ is declared after fd_ and ops_, so Take runs with both already set.
CSerialLineWatch::CSerialLineWatch(int fd, CSerialPortOps& ops) : fd_(fd), ops_(ops), last_(Take()) {}

CSerialLineWatch::Sample CSerialLineWatch::Take() const {
    Sample sample;
    SerialLineCounters counters;
    if (ops_.GetLineCounters(fd_, counters) == 0) {
        sample.counters = counters;
    }
    uint32_t status = 0;
    if (ops_.GetModemStatus(fd_, status) == 0) {
        sample.modemStatus = status;
    }
    int pending = 0;
    // Each part of the sample is filled only when its query succeeds; an empty part makes Changes
    // skip every comparison that needs it.
    if (ioctl(fd_, TIOCOUTQ, &pending) == 0) {
        sample.outputQueue = pending;
    }
    return sample;
}

uint32_t CSerialLineWatch::Changes() {
    const Sample now = Take();
    uint32_t events = 0;
    if (last_.counters && now.counters) {
        events |= CounterEvents(*last_.counters, *now.counters);
    } else if (last_.modemStatus && now.modemStatus) {
        events |= ModemEvents(*last_.modemStatus, *now.modemStatus);
    }
    // EV_TXEMPTY marks the drop from a nonempty queue to zero, e.g. 12 bytes then 0; a queue that
    // stays at 0 reports nothing.
    if (last_.outputQueue && now.outputQueue && *last_.outputQueue > 0 && *now.outputQueue == 0) {
        events |= EV_TXEMPTY;
    }
    last_ = now;
    return events;
}
