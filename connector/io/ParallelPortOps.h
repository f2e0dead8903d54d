#pragma once

#include "platform/files/UniqueFd.h"

#include <cstdint>
#include <string>

// The Linux parallel port through ppdev (/dev/parportN). The port is held exclusively and claimed
// for as long as it is open; transfers never block (the fd is non-blocking), so a caller with a
// time-out polls. There is no parallel port on the machines the tests run on: tests put a fake in
// place of everything after open. Every operation returns 0 or an errno value.
class CParallelPortOps {
public:
    virtual ~CParallelPortOps() = default;

    // Opens the device, registers it exclusively (PPEXCL, no other driver may share the port) and
    // claims it (PPCLAIM); on success `port` holds the fd.
    virtual int Open(const std::string& path, platform::UniqueFd& port);
    // Gives the port back (PPRELEASE) before its fd is closed.
    virtual int Release(int fd);
    // The raw status register (PPRSTATUS).
    virtual int ReadStatus(int fd, uint8_t& reg);
    // One non-blocking transfer: `moved` bytes went; EAGAIN when none could go now. A read in
    // compatibility mode makes the kernel negotiate a reverse mode with the peripheral.
    virtual int Read(int fd, uint8_t* buffer, int32_t capacity, int32_t& moved);
    // The kernel carries out the strobe handshake of compatibility mode for every byte.
    virtual int Write(int fd, const uint8_t* bytes, int32_t count, int32_t& moved);
};
