/*
 * Register stores the apartment and the control under the lock. PostOnClose copies the apartment
 * under that lock and posts a task that shares a RunningMark. Deliver then runs in that apartment
 * and calls OnClose on the control it finds. The running count falls when the last copy of the
 * mark is destroyed, whether the task ran or was dropped.
 */
#include "connector/control/OnCloseRecord.h"

#include "connector/control/ControlTrace.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComPtr.h"

namespace {

// Counts the report as running from its making until it is gone, delivered or dropped with its
// apartment.
struct RunningMark {
    explicit RunningMark(std::shared_ptr<COnCloseRecord> posted) : record(std::move(posted)) {
        record->EnterOnClose();
    }
    ~RunningMark() { record->LeaveOnClose(); }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

    std::shared_ptr<COnCloseRecord> record;
};

} // namespace

bool COnCloseRecord::Register(IInternalConnector* control) {
    std::scoped_lock lock(lock_);
    apartment_ = ApartmentHandle::Current();
    // With no apartment no control is stored, so any later PostOnClose returns at once.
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
    const HRESULT hr = ComBoundary([&] {
        auto mark = std::make_shared<RunningMark>(shared_from_this());
        apartment.Post([mark] { mark->record->Deliver(); });
        return S_OK;
    });
    if (FAILED(hr)) {
        kControlTrace.write("COnCloseRecord::PostOnClose -- the close could not be reported!", -1, false, hr,
                            kControlTrace.errorType, kControlTrace.errorLevel);
    }
}

void COnCloseRecord::Deliver() {
    ComPtr<IInternalConnector> control;
    {
        std::scoped_lock lock(lock_);
        // OnClose runs only after the lock is released, so the control's close may call Revoke,
        // which takes the same lock, without deadlocking.
        control = ComPtr<IInternalConnector>(control_);
    }
    if (control) {
        control->OnClose();
    }
}
