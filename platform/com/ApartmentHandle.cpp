/*
 * Forwards to the shared Apartment; an empty handle and an ended apartment both give
 * RPC_E_DISCONNECTED.
 */
#include "platform/com/ApartmentHandle.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"

ApartmentHandle ApartmentHandle::Current() {
    return ApartmentHandle(CurrentThreadApartment());
}

bool ApartmentHandle::IsCurrent() const {
    // An empty handle is never current.
    return apartment_ && apartment_->IsOwnerThread();
}

HRESULT ApartmentHandle::Post(std::function<void()> task) const {
    if (!apartment_) {
        return RPC_E_DISCONNECTED;
    }
    return apartment_->PostTask(std::move(task)) ? S_OK : RPC_E_DISCONNECTED;
}
