#pragma once

#include "platform/sync/CriticalSection.h"

namespace plx {

// A critical section: a lock that its owning thread may enter again.
class CCritSect {
public:
    CCritSect() = default;
    CCritSect(const CCritSect&) = delete;
    CCritSect& operator=(const CCritSect&) = delete;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

private:
    platform::CriticalSection mutex_;
};

// Holds a critical section for the life of a block, on every way out of it.
class CCritSectLock {
public:
    explicit CCritSectLock(CCritSect* section) : section_(section) { section_->Enter(); }
    ~CCritSectLock() { section_->Leave(); }
    CCritSectLock(const CCritSectLock&) = delete;
    CCritSectLock& operator=(const CCritSectLock&) = delete;

private:
    CCritSect* section_;
};

} // namespace plx
