#pragma once

#include "app/script/HeldPackets.h"
#include "app/script/WorkSlices.h"
#include "app/view/VarnexEventSink.h"

#include <cstdint>
#include <deque>
#include <string>

// Stands between the control's events and the acquisition view, so that the view takes in only the
// packets its scripts see. Listen mode delivers whenever the user-interface thread waits for the
// connector (while StartListen waits for its threads, while StopListen ends them), which is before
// the script engine runs at a start and after OnStop at a stop.
//
// While a start runs, every event waits (its packets count to the bound of the packets held for the
// scripts); once the start succeeded the view gets the waiting events in the order they came, in
// slices from the main loop so that the window answers meanwhile, and events that come while it works
// them off wait behind them. From the beginning of a stop (or a failed start) until the next start,
// packets are dropped with every event that still waits; a lost connection and error signals still
// reach the view.
class CVarnexEventGate final : public IVarnexEventHandler {
public:
    // The waiting packets count to heldPackets, the packets held for the view's scripts.
    CVarnexEventGate(IVarnexEventHandler& view, CHeldPackets& heldPackets)
        : view_(view), heldPackets_(heldPackets) {}
    CVarnexEventGate(const CVarnexEventGate&) = delete;
    CVarnexEventGate& operator=(const CVarnexEventGate&) = delete;

    // A start begins: events wait.
    void Hold();
    // The start succeeded: the waiting events reach the view in order, then events pass as they come.
    void Release();
    // A stop begins or a start failed: what waits is dropped, and so is every packet until the next
    // Hold.
    void DropPackets();

    void OnConnectorData(const char* data) override;
    void OnConnectorClose() override;
    void OnConnectorError(int32_t code) override;

private:
    enum class State { Passing, Holding, Releasing, DroppingPackets };
    struct Event {
        enum class Kind { Data, Close, Error };
        Kind kind;
        std::string data;
        int32_t code = 0;
    };

    // Waits while holding or releasing: what comes goes behind what waits.
    bool Waits() const { return state_ == State::Holding || state_ == State::Releasing; }
    // Delivers waiting events for one slice, and continues later while any are left.
    void WorkOff();
    void Deliver(const Event& event);
    // Drops every waiting event.
    void Clear();

    IVarnexEventHandler& view_;
    CHeldPackets& heldPackets_;
    // No acquisition runs until the first start.
    State state_ = State::DroppingPackets;
    std::deque<Event> waiting_;
    CWorkSlices slices_{[this] { WorkOff(); }};
};
