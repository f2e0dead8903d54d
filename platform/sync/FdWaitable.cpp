/*
 * Any reported revents count as signalled; they are kept for ReadyEvents.
 */
#include "platform/sync/FdWaitable.h"

namespace platform {

Waitable::Acquire FdWaitable::TryAcquire(short revents) {
    readyEvents_ = revents;
    return Acquire::Acquired;
}

} // namespace platform
