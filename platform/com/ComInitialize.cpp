#include "platform/com/ComInitialize.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/OutgoingCall.h"

namespace {

// The apartment of this thread and how many CoInitialize calls it still owes a CoUninitialize.
class ThreadApartment {
public:
    ~ThreadApartment() {
        if (apartment_) {
            apartment_->End();
        }
    }

    HRESULT Initialize() {
        if (apartment_) {
            ++count_;
            return S_FALSE;
        }
        return ComBoundary([this] {
            ReserveReplyEvent();
            apartment_ = std::make_shared<Apartment>();
            count_ = 1;
            return S_OK;
        });
    }

    void Uninitialize() {
        if (!apartment_ || --count_ > 0) {
            return;
        }
        // Still current while it ends, so that releases it runs see their own apartment.
        apartment_->End();
        apartment_.reset();
    }

    const std::shared_ptr<Apartment>& Get() const { return apartment_; }

private:
    std::shared_ptr<Apartment> apartment_;
    int count_ = 0;
};

thread_local ThreadApartment t_apartment;

} // namespace

HRESULT CoInitialize(void*) {
    return t_apartment.Initialize();
}

void CoUninitialize() {
    t_apartment.Uninitialize();
}

std::shared_ptr<Apartment> CurrentThreadApartment() {
    return t_apartment.Get();
}
