/*
 * Wraps the ppdev and fd calls one for one and returns 0 or errno, so that callers can map the
 * error and tests can replace each step.
 */
#include "connector/io/ParallelPortOps.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

int CParallelPortOps::Open(const std::string& path, platform::UniqueFd& port) {
    // O_NONBLOCK makes reads and writes return at once instead of blocking; O_CLOEXEC keeps the fd
    // out of child processes.
    platform::UniqueFd fd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    // errno comes from whichever step failed first. On failure port is left untouched and the
    // local fd goes out of scope.
    if (!fd.IsValid() || ioctl(fd.Get(), PPEXCL) != 0 || ioctl(fd.Get(), PPCLAIM) != 0) {
        return errno;
    }
    port = std::move(fd);
    return 0;
}

int CParallelPortOps::Release(int fd) {
    return ioctl(fd, PPRELEASE) == 0 ? 0 : errno;
}

int CParallelPortOps::ReadStatus(int fd, uint8_t& reg) {
    unsigned char value = 0;
    if (ioctl(fd, PPRSTATUS, &value) != 0) {
        return errno;
    }
    reg = value;
    return 0;
}

int CParallelPortOps::Read(int fd, uint8_t* buffer, int32_t capacity, int32_t& moved) {
    moved = 0;
    ssize_t got = 0;
    // A call interrupted by a signal is repeated.
    while ((got = read(fd, buffer, static_cast<size_t>(capacity))) < 0 && errno == EINTR) {
    }
    if (got < 0) {
        return errno;
    }
    moved = static_cast<int32_t>(got);
    // A read of 0 bytes with room is reported as EAGAIN, the same as nothing waiting; with zero
    // capacity the result is success with 0 bytes.
    return got == 0 && capacity > 0 ? EAGAIN : 0;
}

int CParallelPortOps::Write(int fd, const uint8_t* bytes, int32_t count, int32_t& moved) {
    moved = 0;
    ssize_t put = 0;
    while ((put = write(fd, bytes, static_cast<size_t>(count))) < 0 && errno == EINTR) {
    }
    if (put < 0) {
        return errno;
    }
    moved = static_cast<int32_t>(put);
    // Same mapping as Read: a write that took nothing is EAGAIN, so the caller pauses and retries.
    return put == 0 && count > 0 ? EAGAIN : 0;
}
