#pragma once

#include "platform/com/HResult.h"
#include "platform/sync/Mutex.h"

#include <cstdint>

// The delivery mutex of listen mode: a delivery thread holds it for the whole of one delivery to
// the control, and the stop of listen mode takes it before it raises the terminate event, so no
// delivery starts after a stop. Waits are bounded, so a handler that never returns cannot hold up
// a stop for ever.
class CMRBMutex {
public:
    static constexpr uint32_t kLockTimeoutMs = 10000;

    CMRBMutex() = default;
    CMRBMutex(const CMRBMutex&) = delete;
    CMRBMutex& operator=(const CMRBMutex&) = delete;

    // Waits at most kLockTimeoutMs: S_OK, 0x800705B4 on time-out, E_UNEXPECTED when the previous
    // owner thread ended without releasing it (owned now all the same), or the wait's error.
    // 0x800704C7, not owned, when `cancel` (may be null) is signalled first.
    HRESULT Lock(platform::Waitable* cancel = nullptr);
    // Lock for the host's thread: runs the calls queued for its apartment while it waits (a
    // delivery thread holding the mutex may be waiting for exactly such a call), within
    // kLockTimeoutMs overall however many calls arrive.
    HRESULT MsgLock();
    // Releases it when the calling thread owns it; otherwise ERROR_NOT_OWNER as HRESULT and the
    // owner keeps it.
    HRESULT Unlock();

private:
    platform::Mutex mutex_;
};
