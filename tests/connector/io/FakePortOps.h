#pragma once

#include "connector/io/SerialPortOps.h"

#include <cerrno>
#include <functional>
#include <mutex>
#include <vector>

// A pseudo-terminal has no modem lines: TIOCMGET, TIOCMBIS/TIOCMBIC and TIOCGICOUNT fail with
// ENOTTY there, and it queues no output (it hands what is written to its peer at once or holds
// the writer). This fake stands in for them so tests can see what a real port would report;
// break and XON/XOFF still go to the pseudo-terminal, which carries them out.
class CFakePortOps : public CSerialPortOps {
public:
    int GetModemStatus(int /*fd*/, uint32_t& status) override {
        std::scoped_lock lock(lock_);
        if (modemError != 0) {
            return modemError;
        }
        status = modemStatus;
        return 0;
    }

    // Hands out the scripted samples one by one and then keeps giving the last one; ENOTTY when
    // none are scripted. `onSample` runs on every call (the first is made when a wait starts).
    int GetLineCounters(int /*fd*/, SerialLineCounters& counters) override {
        std::function<void(int)> hook;
        int call = 0;
        int result = ENOTTY;
        {
            std::scoped_lock lock(lock_);
            call = samplesTaken_++;
            hook = onSample;
            if (!counterSamples.empty()) {
                counters = counterSamples[std::min(static_cast<size_t>(call), counterSamples.size() - 1)];
                result = 0;
            }
        }
        if (hook) {
            hook(call);
        }
        return result;
    }

    int Control(int fd, SerialControl function) override {
        std::scoped_lock lock(lock_);
        controls.push_back(function);
        switch (function) {
        case SerialControl::SetDtr:
        case SerialControl::ClrDtr:
        case SerialControl::SetRts:
        case SerialControl::ClrRts:
            return 0;
        default:
            return CSerialPortOps::Control(fd, function);
        }
    }

    // A UART's output queue: `outputQueue` tells what the driver would report, asked on every call;
    // without it, the pseudo-terminal's (always empty).
    int QueuedOutput(int fd, int32_t& queued) override {
        if (!outputQueue) {
            return CSerialPortOps::QueuedOutput(fd, queued);
        }
        queued = outputQueue(fd);
        return 0;
    }

    // A UART's transmitter: `transmitterEmpty` tells whether it has sent all it holds, asked on
    // every call; without it, the pseudo-terminal's answer (it cannot tell).
    int TransmitterEmpty(int fd, bool& empty) override {
        if (!transmitterEmpty) {
            return CSerialPortOps::TransmitterEmpty(fd, empty);
        }
        empty = transmitterEmpty(fd);
        return 0;
    }

    std::vector<SerialControl> Controls() {
        std::scoped_lock lock(lock_);
        return controls;
    }

    // Set up before the device uses the fake.
    uint32_t modemStatus = 0;
    int modemError = 0;
    std::vector<SerialLineCounters> counterSamples;
    std::function<void(int call)> onSample;
    std::function<int32_t(int fd)> outputQueue;
    std::function<bool(int fd)> transmitterEmpty;

private:
    std::mutex lock_;
    std::vector<SerialControl> controls;
    int samplesTaken_ = 0;
};
