/*
 * Gates events around starts and stops. Hold queues every event. Release replays the queue through
 * WorkOff in slices that CWorkSlices continues from the main loop. DropPackets empties the queue
 * and discards later data. Each queued data packet is added to heldPackets_ and removed when
 * delivered or cleared.
 */
#include "app/view/VarnexEventGate.h"

#include <utility>

void CVarnexEventGate::Hold() {
    state_ = State::Holding;
    // A new start discards what an unfinished replay left.
    Clear();
}

void CVarnexEventGate::Release() {
    // Release does nothing in other states; after DropPackets nothing waits.
    if (state_ == State::Holding) {
        state_ = State::Releasing;
        WorkOff();
    }
}

void CVarnexEventGate::WorkOff() {
    // A stop under a handler (and the start of a restart after it) ends this session's events.
    slices_.BeginSlice();
    // Stops once a handler's Hold or DropPackets changes state_.
    while (state_ == State::Releasing && !waiting_.empty()) {
        if (slices_.IsSliceOver()) {
            slices_.ContinueLater();
            return;
        }
        // Popped and unregistered before delivery, so a Clear reached from the handler cannot
        // remove this packet twice.
        const Event event = std::move(waiting_.front());
        waiting_.pop_front();
        if (event.kind == Event::Kind::Data) {
            heldPackets_.Remove(event.data);
        }
        Deliver(event);
    }
    if (state_ == State::Releasing) {
        state_ = State::Passing;
    }
}

void CVarnexEventGate::DropPackets() {
    state_ = State::DroppingPackets;
    Clear();
}

void CVarnexEventGate::Clear() {
    for (const Event& event : waiting_) {
        if (event.kind == Event::Kind::Data) {
            heldPackets_.Remove(event.data);
        }
    }
    waiting_.clear();
}

void CVarnexEventGate::OnConnectorData(const char* data) {
    if (Waits()) {
        waiting_.push_back({Event::Kind::Data, data, 0});
        heldPackets_.Add(waiting_.back().data);
    } else if (state_ == State::Passing) {
        view_.OnConnectorData(data);
    }
}

void CVarnexEventGate::OnConnectorClose() {
    if (Waits()) {
        waiting_.push_back({Event::Kind::Close, {}, 0});
    } else {
        view_.OnConnectorClose();
    }
}

void CVarnexEventGate::OnConnectorError(int32_t code) {
    if (Waits()) {
        waiting_.push_back({Event::Kind::Error, {}, code});
    } else {
        view_.OnConnectorError(code);
    }
}

void CVarnexEventGate::Deliver(const Event& event) {
    switch (event.kind) {
    case Event::Kind::Data:
        view_.OnConnectorData(event.data.c_str());
        break;
    case Event::Kind::Close:
        view_.OnConnectorClose();
        break;
    case Event::Kind::Error:
        view_.OnConnectorError(event.code);
        break;
    }
}
