#include "connector/control/OnCloseRecord.h"

#include "platform/com/ComPtr.h"

namespace {

// Lowers the running count when the posted report is gone, delivered or dropped with its apartment.
struct RunningMark {
    std::shared_ptr<COnCloseRecord> record;
    ~RunningMark() { record->LeaveOnClose(); }
};

} // namespace

bool COnCloseRecord::Register(IInternalConnector* control) {
    std::scoped_lock lock(lock_);
    apartment_ = ApartmentHandle::Current();
    control_ = apartment_.IsEmpty() ? nullptr : control;
    return control_ != nullptr;
}

void COnCloseRecord::Revoke() {
    std::scoped_lock lock(lock_);
    control_ = nullptr;
}

void COnCloseRecord::PostOnClose() {
    ApartmentHandle apartment;
    {
        std::scoped_lock lock(lock_);
        if (control_ == nullptr) {
            return;
        }
        apartment = apartment_;
    }
    EnterOnClose();
    auto mark = std::make_shared<RunningMark>();
    mark->record = shared_from_this();
    apartment.Post([mark] { mark->record->Deliver(); });
}

void COnCloseRecord::Deliver() {
    ComPtr<IInternalConnector> control;
    {
        std::scoped_lock lock(lock_);
        control = ComPtr<IInternalConnector>(control_);
    }
    if (control) {
        control->OnClose();
    }
}
