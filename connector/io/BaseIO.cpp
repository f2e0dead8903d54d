/*
 * Keeps the control's init and OnClose callbacks under one lock, because the control's thread sets
 * them while a watcher thread fires OnClose. It also remembers a close that arrives before any
 * OnClose is set.
 */
#include "connector/io/BaseIO.h"

#include <utility>

void CBaseIO::SetCallbacks(Callback init, Callback onClose, void* userData) {
    bool reportClose = false;
    {
        std::scoped_lock lock(callbackLock_);
        init_ = init;
        onClose_ = onClose;
        userData_ = userData;
        // std::exchange reads and clears the kept close in one step, so it is reported only once;
        // when onClose is null it stays kept.
        reportClose = onClose != nullptr && std::exchange(pendingClose_, false);
    }
    // Both callbacks run after the lock is released, so a callback that calls SetCallbacks or
    // FireOnClose does not deadlock on the non-recursive mutex.
    if (init != nullptr) {
        init(userData);
    }
    if (reportClose) {
        onClose(userData);
    }
}

void CBaseIO::FireOnClose() {
    Callback onClose = nullptr;
    void* userData = nullptr;
    {
        std::scoped_lock lock(callbackLock_);
        onClose = onClose_;
        userData = userData_;
        // A close with no callback is kept, and a delivered close clears any earlier one.
        pendingClose_ = onClose == nullptr;
    }
    if (onClose != nullptr) {
        onClose(userData);
    }
}

HRESULT CBaseIO::GetHeldInput(int32_t& count) {
    count = 0;
    return S_OK;
}

void CBaseIO::DropPendingClose() {
    std::scoped_lock lock(callbackLock_);
    pendingClose_ = false;
}
