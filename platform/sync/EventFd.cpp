#include "platform/sync/EventFd.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace platform {

UniqueFd CreateEventFd(bool signalled) {
    const int fd = eventfd(signalled ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    return UniqueFd(fd);
}

void SignalEventFd(int fd) {
    const uint64_t one = 1;
    // Only an overflow of the 64-bit counter could fail, and then it is signalled anyway.
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

bool ConsumeEventFd(int fd) {
    uint64_t value = 0;
    return read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

bool IsEventFdSignalled(int fd) {
    pollfd item{fd, POLLIN, 0};
    return poll(&item, 1, 0) == 1 && (item.revents & POLLIN) != 0;
}

} // namespace platform
