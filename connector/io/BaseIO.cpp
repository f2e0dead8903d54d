#include "connector/io/BaseIO.h"

void CBaseIO::SetCallbacks(Callback init, Callback onClose, void* userData) {
    {
        std::scoped_lock lock(callbackLock_);
        init_ = init;
        onClose_ = onClose;
        userData_ = userData;
    }
    if (init != nullptr) {
        init(userData);
    }
}

void CBaseIO::FireOnClose() {
    Callback onClose = nullptr;
    void* userData = nullptr;
    {
        std::scoped_lock lock(callbackLock_);
        onClose = onClose_;
        userData = userData_;
    }
    if (onClose != nullptr) {
        onClose(userData);
    }
}
