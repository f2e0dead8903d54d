#pragma once

#include "platform/files/UniqueFd.h"

// The eventfd operations the event, the mutex and the thread handle are built on. The counter
// is non-zero while the object is signalled; reading it clears it.
namespace platform {

// A non-blocking, close-on-exec eventfd with counter 1 (signalled) or 0. Throws
// std::system_error when the process is out of descriptors.
UniqueFd CreateEventFd(bool signalled);

void SignalEventFd(int fd);

// Clears the counter; false when it was already clear.
bool ConsumeEventFd(int fd);

bool IsEventFdSignalled(int fd);

} // namespace platform
