#pragma once

#include "connector/listen/DWORDArray.h"
#include "connector/listen/ErrorThread.h"
#include "connector/listen/EventThread.h"
#include "connector/listen/PacketQueue.h"
#include "connector/listen/Queue.h"
#include "connector/listen/ReceiveThread.h"
#include "connector/listen/StateThread.h"
#include "connector/listen/Terminator.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CIoHolder;

// Listen mode of one control: its three queues, its terminator and its four worker threads, which
// live as long as the control and are started again for every start of listen mode.
class CListener {
public:
    // How long Start waits for the delivery threads to have their proxies.
    static constexpr uint32_t kStartTimeoutMs = 10000;
    // How long a stop waits at most for what the device held to reach the host.
    static constexpr int32_t kTakeHeldLimitMs = 2000;

    // The control's IInternalConnector marshalled once for each delivery thread.
    struct Streams {
        ComPtr<IStream> data;
        ComPtr<IStream> error;
        ComPtr<IStream> state;
    };

    explicit CListener(CIoHolder& device);
    // Stops listening and waits for every worker, also one a stop gave up on.
    ~CListener();
    CListener(const CListener&) = delete;
    CListener& operator=(const CListener&) = delete;

    // Host thread. Starts the receive thread, then the event, error and state threads, and waits
    // (running the host's inbound calls) until each delivery thread has its proxy. On any failure
    // it stops what started and returns the failure: listen mode is then off.
    HRESULT Start(Streams streams, ReceiveSettings settings);
    // Host thread, outside a delivery, before Stop: ends the reading, has the receive thread queue
    // what the device holds and the queued items delivered (running the host's inbound calls), so
    // that what reached the machine before the stop reaches the host; within kTakeHeldLimitMs, after
    // which Stop drops what is left. Listen mode is stopping meanwhile, yet delivers.
    void DeliverWhatTheDeviceHolds();
    // Host thread. Stops every worker and drains the three queues, so nothing of this session
    // reaches the next one. `fromDelivery`: called by a handler of the delivery in progress.
    void Stop(bool fromDelivery);
    // When the device's peer has closed the connection (any thread): true once the receive thread
    // has queued all it read before the close and the delivery threads have delivered every queued
    // item (or can deliver no more: a delivery thread has ended).
    bool DeliveredBeforeClose() const;
    // Host thread: has `report` run, on a thread of the listener's, once DeliveredBeforeClose holds
    // or listen mode stops, whichever comes first; the host's thread goes on meanwhile. False, with
    // nothing done, while an earlier report still waits.
    bool ReportWhenDelivered(std::function<void()> report);
    // How much may wait for a host that falls behind, from the next start (a test makes it small).
    void SetQueueBounds(QueueBounds bounds) { bounds_ = bounds; }
    // Grows with every stop: what a session queued belongs to it alone.
    uint64_t Session() const { return terminator_.Session(); }
    // True while a stop is under way, from DeliverWhatTheDeviceHolds to the end of Stop (calls that
    // arrive from handlers run during their waits).
    bool IsStopping() const { return takingHeld_.load() || terminator_.IsStopping(); }
    // True while Stop ends the deliveries: what is left of the one under way is dropped.
    bool IsEndingDeliveries() const { return terminator_.IsStopping(); }

    CPacketQueue& DataQueue() { return data_; }
    CQueue<HRESULT>& ErrorQueue() { return errors_; }
    CQueue<CDWORDArray>& StateQueue() { return states_; }
    CReceiveThread& Receiver() { return receiver_; }

private:
    HRESULT StartThreads();
    void EndCloseReport();
    bool Delivered() const;
    // False once a delivery thread has ended (its start failed or it was given up).
    bool Delivering() const;

    QueueBounds bounds_;
    CPacketQueue data_;
    CQueue<HRESULT> errors_;
    CQueue<CDWORDArray> states_;
    CTerminator terminator_;
    CReceiveThread receiver_;
    CEventThread eventThread_;
    CErrorThread errorThread_;
    CStateThread stateThread_;
    // The wait for the deliveries before a peer's close is reported.
    std::thread closeReport_;
    std::mutex closeReportLock_;
    std::condition_variable closeReportStop_;
    bool closeReportStopping_ = false; // under closeReportLock_
    std::atomic<bool> takingHeld_{false};
};
