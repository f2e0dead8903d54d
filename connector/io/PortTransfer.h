#pragma once

#include <cstdint>

// Moving bytes over a non-blocking port fd with the total time-out of a serial port: a transfer
// goes on until the whole count is through or the time-out has passed.

struct TransferResult {
    int32_t bytes = 0;
    // The errno that ended the transfer early; 0 when it ended by count or time-out.
    int error = 0;
};

// Reads until `capacity` bytes arrived or `timeoutMs` passed (-1: no limit; 0: only what is
// there). A line that hung up ends the read with EIO.
TransferResult ReadPort(int fd, uint8_t* buffer, int32_t capacity, int32_t timeoutMs);

// Writes until all `count` bytes are out or `timeoutMs` passed (-1: no limit).
TransferResult WritePort(int fd, const uint8_t* bytes, int32_t count, int32_t timeoutMs);

// The bytes received and not yet read; 0 or an errno value.
int QueuedInput(int fd, int32_t& queued);

// True for the errnos of a port that went away (unplugged, hung up).
bool IsDeviceGone(int error);
