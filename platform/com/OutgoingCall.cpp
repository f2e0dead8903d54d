#include "platform/com/OutgoingCall.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/SpinWait.h"
#include "platform/sync/Wait.h"

#include <atomic>
#include <vector>

namespace {

// The calling thread's reply events, reused across calls (an eventfd per call would cost more than
// the call). A nested call made while pumping takes another one. Shared with the call in flight, so
// that an owner that signals late never touches a freed event; a late signal only wakes the next
// waiter once, which then finds its own call not done and waits again.
class ReplyEvents {
public:
    std::shared_ptr<platform::Event> Take() {
        if (free_.empty()) {
            return std::make_shared<platform::Event>(platform::EventReset::Auto);
        }
        auto event = std::move(free_.back());
        free_.pop_back();
        return event;
    }
    void Give(std::shared_ptr<platform::Event> event) { free_.push_back(std::move(event)); }
    void Reserve() {
        if (free_.empty()) {
            free_.push_back(std::make_shared<platform::Event>(platform::EventReset::Auto));
        }
    }

private:
    std::vector<std::shared_ptr<platform::Event>> free_;
};

thread_local ReplyEvents t_replyEvents;

struct CallState {
    std::function<HRESULT()> work;
    std::shared_ptr<platform::Event> reply;
    HRESULT result = RPC_E_DISCONNECTED;
    std::atomic<bool> done{false};

    void Finish(HRESULT hr) {
        result = hr;
        done.store(true, std::memory_order_release);
        reply->Set();
    }
};

class SynchronousCall final : public Apartment::InboundCall {
public:
    explicit SynchronousCall(std::shared_ptr<CallState> state) : state_(std::move(state)) {}
    // The caller waits for a result whatever happens, and the owner's pump goes on.
    void Run() override { state_->Finish(ComBoundary(state_->work)); }
    void Cancel() override { state_->Finish(RPC_E_DISCONNECTED); }

private:
    std::shared_ptr<CallState> state_;
};

// Most calls return within microseconds, sooner than a sleeping caller could be woken; a caller that
// is called back meanwhile is served once it sleeps.
bool ReplyArrivesSoon(const CallState& state) {
    return SpinUntil([&state] { return state.done.load(std::memory_order_acquire); });
}

void WaitPumping(CallState& state, Apartment* own) {
    if (ReplyArrivesSoon(state)) {
        return;
    }
    platform::Waitable* objects[2] = {state.reply.get(), own != nullptr ? &own->WakeEvent() : nullptr};
    const size_t count = own != nullptr ? 2 : 1;
    while (!state.done.load(std::memory_order_acquire)) {
        if (own != nullptr) {
            own->RunPending();
            if (state.done.load(std::memory_order_acquire)) {
                break;
            }
        }
        platform::WaitForMultipleObjects(std::span(objects, count), platform::INFINITE);
    }
}

} // namespace

void ReserveReplyEvent() {
    t_replyEvents.Reserve();
}

HRESULT CallInApartment(Apartment& target, std::function<HRESULT()> work) {
    if (target.IsOwnerThread()) {
        return target.HasEnded() ? RPC_E_DISCONNECTED : work();
    }
    auto state = std::make_shared<CallState>();
    state->work = std::move(work);
    try {
        state->reply = t_replyEvents.Take();
    } catch (const std::system_error&) {
        return E_OUTOFMEMORY;
    }
    if (!target.Post(std::make_unique<SynchronousCall>(state))) {
        t_replyEvents.Give(std::move(state->reply));
        return RPC_E_DISCONNECTED;
    }
    auto own = CurrentThreadApartment();
    WaitPumping(*state, own.get());
    t_replyEvents.Give(state->reply);
    return state->result;
}
