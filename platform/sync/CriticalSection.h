#pragma once

#include <mutex>

namespace platform {

// A critical section: a mutex its owner may enter again (callers re-enter their locks from
// callbacks on the same thread). Use it with std::scoped_lock.
using CriticalSection = std::recursive_mutex;

} // namespace platform
