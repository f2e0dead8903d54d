#include "platform/com/Apartment.h"

#include "platform/com/ComBoundary.h"
#include "platform/com/SpinWait.h"

namespace {

class PostedTask final : public Apartment::InboundCall {
public:
    explicit PostedTask(std::function<void()> task) : task_(std::move(task)) {}
    // A task that throws must not unwind through the owner thread's pump.
    void Run() override {
        ComBoundary([this] {
            task_();
            return S_OK;
        });
    }
    void Cancel() override {}

private:
    std::function<void()> task_;
};

} // namespace

Apartment::Apartment() : owner_(std::this_thread::get_id()), wake_(platform::EventReset::Auto) {}

bool Apartment::Post(std::unique_ptr<InboundCall> call) {
    bool wasEmpty;
    {
        std::scoped_lock guard(lock_);
        if (ended_) {
            return false;
        }
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(call));
        queued_.store(true, std::memory_order_relaxed);
    }
    // A queue that was not empty is being or will be drained by the owner, who runs until it is
    // empty, so only the first call needs to wake it.
    if (wasEmpty) {
        wake_.Set();
    }
    return true;
}

bool Apartment::PostTask(std::function<void()> task) {
    return Post(std::make_unique<PostedTask>(std::move(task)));
}

std::unique_ptr<Apartment::InboundCall> Apartment::PopCall() {
    std::scoped_lock guard(lock_);
    if (queue_.empty()) {
        return nullptr;
    }
    auto call = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(!queue_.empty(), std::memory_order_relaxed);
    return call;
}

size_t Apartment::RunPending(Clock::time_point until, MayRun mayRun) {
    size_t ran = 0;
    while (mayRun == nullptr || mayRun()) {
        auto call = PopCall();
        if (!call) {
            break;
        }
        call->Run();
        ++ran;
        if (until != Clock::time_point::max() && Clock::now() >= until) {
            break;
        }
    }
    return ran;
}

size_t Apartment::RunFollowingCalls(Clock::time_point until, MayRun mayRun) {
    size_t ran = 0;
    while ((until == Clock::time_point::max() || Clock::now() < until) && (mayRun == nullptr || mayRun()) &&
           SpinUntil([this] { return queued_.load(std::memory_order_relaxed); })) {
        ran += RunPending(until, mayRun);
    }
    return ran;
}

bool Apartment::HasPending() const {
    std::scoped_lock guard(lock_);
    return !queue_.empty();
}

void Apartment::End() {
    std::deque<std::unique_ptr<InboundCall>> abandoned;
    {
        std::scoped_lock guard(lock_);
        ended_ = true;
        abandoned.swap(queue_);
        queued_.store(false, std::memory_order_relaxed);
    }
    for (auto& call : abandoned) {
        call->Cancel();
    }
    // Releasing an object may release others exported here; take them out before any Release runs.
    auto exports = std::move(exports_);
    exports_.clear();
    exports.clear();
}

bool Apartment::HasEnded() const {
    std::scoped_lock guard(lock_);
    return ended_;
}

uint64_t Apartment::Export(ComPtr<IUnknown> object) {
    if (HasEnded()) {
        return 0;
    }
    exports_.emplace(++lastExport_, std::move(object));
    return lastExport_;
}

ComPtr<IUnknown> Apartment::Exported(uint64_t id) const {
    auto found = exports_.find(id);
    return found == exports_.end() ? ComPtr<IUnknown>() : found->second;
}

void Apartment::Unexport(uint64_t id) {
    auto found = exports_.find(id);
    if (found == exports_.end()) {
        return;
    }
    // Out of the map first: the object's Release may run code that exports or unexports again.
    ComPtr<IUnknown> object = std::move(found->second);
    exports_.erase(found);
}
