/*
 * Carries out the serial-port operations with the Linux tty ioctls and tcflow, turning kernel bit
 * masks and counter structures into the program's own flags and fields. Every method returns 0 or
 * the errno the call left, and writes its out parameter only on success.
 */
#include "connector/io/SerialPortOps.h"

#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

// Turns the 0-or-minus-1 result of ioctl and tcflow into 0 or errno; errno has to be read right
// after the call, before another call can change it.
int IoctlResult(int result) {
    return result == 0 ? 0 : errno;
}

// TIOCMBIS and TIOCMBIC take a pointer to the mask, so the bits are passed through this
// parameter's own storage.
int SetModemBits(int fd, unsigned long request, int bits) {
    return IoctlResult(ioctl(fd, request, &bits));
}

} // namespace

int CSerialPortOps::GetModemStatus(int fd, uint32_t& status) {
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) != 0) {
        return errno;
    }
    // Only four kernel bits are mapped; DTR, RTS and any other bits in the mask are dropped, so
    // status holds just the input lines.
    status = ((bits & TIOCM_CTS) ? MS_CTS_ON : 0) | ((bits & TIOCM_DSR) ? MS_DSR_ON : 0) |
             ((bits & TIOCM_RI) ? MS_RING_ON : 0) | ((bits & TIOCM_CD) ? MS_RLSD_ON : 0);
    return 0;
}

int CSerialPortOps::GetLineCounters(int fd, SerialLineCounters& counters) {
    serial_icounter_struct icount{};
    if (ioctl(fd, TIOCGICOUNT, &icount) != 0) {
        return errno;
    }
    // The casts keep each counter's bit pattern, so a counter that wraps around still differs from
    // its earlier sample.
    counters.cts = static_cast<uint32_t>(icount.cts);
    counters.dsr = static_cast<uint32_t>(icount.dsr);
    counters.ring = static_cast<uint32_t>(icount.rng);
    counters.dcd = static_cast<uint32_t>(icount.dcd);
    counters.frame = static_cast<uint32_t>(icount.frame);
    counters.overrun = static_cast<uint32_t>(icount.overrun);
    counters.parity = static_cast<uint32_t>(icount.parity);
    counters.brk = static_cast<uint32_t>(icount.brk);
    counters.bufferOverrun = static_cast<uint32_t>(icount.buf_overrun);
    return 0;
}

int CSerialPortOps::Control(int fd, SerialControl function) {
    switch (function) {
    case SerialControl::SetXoff:
        // TCOOFF suspends and TCOON restarts the port's own output, as if XOFF or XON had arrived.
        return IoctlResult(tcflow(fd, TCOOFF));
    case SerialControl::SetXon:
        return IoctlResult(tcflow(fd, TCOON));
    case SerialControl::SetRts:
        return SetModemBits(fd, TIOCMBIS, TIOCM_RTS);
    case SerialControl::ClrRts:
        return SetModemBits(fd, TIOCMBIC, TIOCM_RTS);
    case SerialControl::SetDtr:
        return SetModemBits(fd, TIOCMBIS, TIOCM_DTR);
    case SerialControl::ClrDtr:
        return SetModemBits(fd, TIOCMBIC, TIOCM_DTR);
    case SerialControl::SetBreak:
        // The break lasts until ClrBreak sends TIOCCBRK.
        return IoctlResult(ioctl(fd, TIOCSBRK));
    case SerialControl::ClrBreak:
        return IoctlResult(ioctl(fd, TIOCCBRK));
    }
    // Reached only for a value outside the listed enumerators, e.g. one cast from an integer.
    return EINVAL;
}

int CSerialPortOps::QueuedOutput(int fd, int32_t& queued) {
    int bytes = 0;
    if (ioctl(fd, TIOCOUTQ, &bytes) != 0) {
        return errno;
    }
    queued = bytes;
    return 0;
}

int CSerialPortOps::TransmitterEmpty(int fd, bool& empty) {
    unsigned int lineStatus = 0;
    if (ioctl(fd, TIOCSERGETLSR, &lineStatus) != 0) {
        return errno;
    }
    // TIOCSER_TEMT in the line status reports that the transmitter has nothing left to send.
    empty = (lineStatus & TIOCSER_TEMT) != 0;
    return 0;
}
