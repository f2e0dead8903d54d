#pragma once

#include "connector/control/IInternalConnector.h"
#include "platform/com/ApartmentHandle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// What an open control hands its device for the OnClose callbacks. A socket device's close watcher
// reports the peer's close on its own thread; the record posts the report to the control's
// apartment and returns, so the control closes itself and raises OnClose on the host's thread (the
// host's GUI may be touched from there only, and a host-side Close waiting for the watcher cannot
// deadlock with it). The record holds no reference on the control: Revoke, under the record's lock,
// makes a report that is still on its way find nothing.
class COnCloseRecord : public std::enable_shared_from_this<COnCloseRecord> {
public:
    // Host thread, at Open: reports go to the calling thread's apartment. False when it has none.
    bool Register(IInternalConnector* control);
    // Host thread, at Close: later reports do nothing.
    void Revoke();

    // Any thread: posts the report to the control's apartment. The running count rises now and
    // falls once the report has been delivered or dropped. Never throws: a report that cannot be
    // made (no memory) is traced and lost.
    void PostOnClose();

    // The reports under way; a control refuses to open again meanwhile.
    int32_t Running() const { return running_.load(); }
    // The count for a report delivered by a direct IInternalConnector::OnClose.
    void EnterOnClose() { ++running_; }
    void LeaveOnClose() { --running_; }

private:
    void Deliver();

    std::mutex lock_; // guards control_ and apartment_
    IInternalConnector* control_ = nullptr;
    ApartmentHandle apartment_;
    std::atomic<int32_t> running_{0};
};
