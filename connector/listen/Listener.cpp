#include "connector/listen/Listener.h"

#include "connector/listen/ListenTrace.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/PumpingWait.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"

#include <algorithm>

namespace {

// How often the wait for the last deliveries before a peer's close looks whether they are done.
constexpr int64_t kDeliverPollMs = 10;

} // namespace

CListener::CListener(CIoHolder& device)
    : receiver_(terminator_, device, data_, errors_, states_), eventThread_(terminator_, data_),
      errorThread_(terminator_, errors_), stateThread_(terminator_, states_) {}

CListener::~CListener() {
    Stop(false);
    for (CBasicThread* thread :
         std::initializer_list<CBasicThread*>{&receiver_, &eventThread_, &errorThread_, &stateThread_}) {
        thread->WaitForEnd();
    }
}

HRESULT CListener::Start(Streams streams, ReceiveSettings settings) {
    eventThread_.SetStream(std::move(streams.data));
    errorThread_.SetStream(std::move(streams.error));
    stateThread_.SetStream(std::move(streams.state));
    // The state reports that come with the packets take a share of what may wait.
    const size_t bound = settings.holdsSenderBack ? bounds_.heldBackBytes : bounds_.droppingBytes;
    data_.SetMaxBytes(bound);
    states_.SetMaxBytes(bound / 4);
    receiver_.PrepareStart(std::move(settings));
    // A start that throws half-way (no descriptor or thread left) is stopped like one that failed.
    const HRESULT hr = ComBoundary([this] { return StartThreads(); });
    if (FAILED(hr)) {
        TraceListenError("CConnector::StartListen -- Could not start listen mode!", hr);
        Stop(false);
    }
    return hr;
}

HRESULT CListener::StartThreads() {
    HRESULT hr = receiver_.StartThread();
    TraceListenInfo("CConnector::StartListen -- StartThread", hr, 1);
    for (CBasicThread* thread :
         std::initializer_list<CBasicThread*>{&eventThread_, &errorThread_, &stateThread_}) {
        if (SUCCEEDED(hr)) {
            hr = thread->StartThread();
        }
    }
    for (CBasicThread* thread :
         std::initializer_list<CBasicThread*>{&eventThread_, &errorThread_, &stateThread_}) {
        if (SUCCEEDED(hr)) {
            hr = thread->WaitUntilStarted(kStartTimeoutMs);
        }
    }
    return hr;
}

bool CListener::DeliveredBeforeClose() const {
    if (!Delivering()) {
        TraceListenError("CListener::DeliveredBeforeClose -- a delivery thread has ended, received data is "
                         "not delivered before the close",
                         E_UNEXPECTED);
        return true;
    }
    return Delivered();
}

bool CListener::ReportWhenDelivered(std::function<void()> report) {
    if (closeReport_.joinable()) {
        std::unique_lock lock(closeReportLock_);
        if (!closeReportStopping_) {
            return false;
        }
        lock.unlock();
        closeReport_.join();
    }
    closeReportStopping_ = false;
    const uint64_t session = terminator_.Session();
    closeReport_ = std::thread([this, session, report = std::move(report)] {
        std::unique_lock lock(closeReportLock_);
        // Polled: the receive thread and three delivery threads each bring it closer.
        while (!closeReportStopping_ && terminator_.Session() == session && !DeliveredBeforeClose()) {
            closeReportStop_.wait_for(lock, std::chrono::milliseconds(kDeliverPollMs));
        }
        closeReportStopping_ = true;
        lock.unlock();
        report();
    });
    return true;
}

void CListener::EndCloseReport() {
    {
        std::scoped_lock lock(closeReportLock_);
        closeReportStopping_ = true;
    }
    closeReportStop_.notify_all();
    if (closeReport_.joinable()) {
        closeReport_.join();
    }
}

bool CListener::Delivering() const {
    return eventThread_.MayIContinue() && errorThread_.MayIContinue() && stateThread_.MayIContinue();
}

bool CListener::Delivered() const {
    // An item leaves its queue only inside a delivery, so empty queues and no delivery mean done.
    return receiver_.DeviceEnded() && data_.IsEmpty() && errors_.IsEmpty() && states_.IsEmpty() &&
           !terminator_.IsDelivering();
}

void CListener::DeliverWhatTheDeviceHolds() {
    takingHeld_.store(true);
    receiver_.StopReading(true);
    const platform::Deadline deadline(kTakeHeldLimitMs);
    // Deliveries run on this thread while it waits: the receive thread may wait for room in a full
    // queue, and only they make it.
    if (platform::Waitable* receiving = receiver_.ThreadEnd()) {
        platform::Waitable* objects[] = {receiving};
        DWORD index = 0;
        CoWaitForMultipleHandles(0, static_cast<DWORD>(deadline.RemainingMs()), objects, &index);
    }
    platform::Event never(platform::EventReset::Manual);
    platform::Waitable* objects[] = {&never};
    while (!receiver_.IsRunning() && Delivering() && !Delivered() && deadline.RemainingMs() > 0) {
        DWORD index = 0;
        CoWaitForMultipleHandles(
            0, static_cast<DWORD>(std::min<int64_t>(kDeliverPollMs, deadline.RemainingMs())), objects,
            &index);
    }
    if (receiver_.IsRunning() || !Delivered()) {
        TraceListenError(
            "CListener::DeliverWhatTheDeviceHolds -- not everything the device held was delivered "
            "in time, the stop drops the rest",
            platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT));
    }
    takingHeld_.store(false);
}

void CListener::Stop(bool fromDelivery) {
    receiver_.StopReading(false);
    terminator_.TerminateAll(fromDelivery);
    data_.Clear();
    errors_.Clear();
    states_.Clear();
    // A close report that waited for the deliveries goes now.
    EndCloseReport();
}
