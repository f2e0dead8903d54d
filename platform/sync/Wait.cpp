/*
 * Implements the waits as one poll() loop over every object's fd. Each round polls with the time
 * left, or zero when some object can be taken without its fd. It then walks the results in index
 * order and calls TryAcquire on each candidate until one is taken. A candidate another thread took
 * first gives NotReady and the loop polls again, so the wait ends only on a take, an error or the
 * deadline.
 */
#include "platform/sync/Wait.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The time left for poll(), rounded up so a wait never ends before its time-out.
class Deadline {
public:
    explicit Deadline(uint32_t timeoutMs)
        : infinite_(timeoutMs == INFINITE), end_(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}

    int RemainingMs() const {
        if (infinite_) {
            return -1;
        }
        // ceil rounds up, so 0.3 ms left gives 1 and poll never returns early; past the end the
        // negative count clamps to 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
    }

private:
    bool infinite_;
    Clock::time_point end_;
};

uint32_t Failed(uint32_t error) {
    SetLastError(error);
    return WAIT_FAILED;
}

std::vector<pollfd> PollItems(std::span<Waitable* const> objects) {
    std::vector<pollfd> items;
    items.reserve(objects.size());
    for (const Waitable* object : objects) {
        items.push_back(pollfd{object->PollFd(), object->PollEvents(), 0});
    }
    return items;
}

bool AnyReadyWithoutPoll(std::span<Waitable* const> objects) {
    for (const Waitable* object : objects) {
        if (object->ReadyWithoutPoll()) {
            return true;
        }
    }
    return false;
}

} // namespace

uint32_t WaitForSingleObject(Waitable& object, uint32_t timeoutMs) {
    Waitable* const objects[] = {&object};
    return WaitForMultipleObjects(objects, timeoutMs);
}

uint32_t WaitForMultipleObjects(std::span<Waitable* const> objects, uint32_t timeoutMs) {
    if (objects.empty()) {
        return Failed(ERROR_INVALID_PARAMETER);
    }
    const Deadline deadline(timeoutMs);
    std::vector<pollfd> items = PollItems(objects);
    for (;;) {
        // A zero timeout makes poll return at once when an object, such as a mutex this thread
        // owns, can be taken anyway.
        const int timeout = AnyReadyWithoutPoll(objects) ? 0 : deadline.RemainingMs();
        const int ready = poll(items.data(), items.size(), timeout);
        if (ready < 0) {
            // A signal cut the poll short; the next round polls again with only the time still
            // left.
            if (errno == EINTR) {
                continue;
            }
            return Failed(SetLastErrorFromErrno(errno));
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const short revents = items[i].revents;
            // A closed or invalid fd fails the whole wait rather than being skipped.
            if ((revents & POLLNVAL) != 0) {
                return Failed(ERROR_INVALID_HANDLE);
            }
            if (revents == 0 && !objects[i]->ReadyWithoutPoll()) {
                continue;
            }
            switch (objects[i]->TryAcquire(revents)) {
            case Waitable::Acquire::Acquired:
                return WAIT_OBJECT_0 + static_cast<uint32_t>(i);
            case Waitable::Acquire::Abandoned:
                return WAIT_ABANDONED_0 + static_cast<uint32_t>(i);
            case Waitable::Acquire::NotReady:
                break;
            }
        }
        // Nothing taken: either the time is up, or another thread took what woke us.
        if (ready == 0 && deadline.RemainingMs() == 0) {
            // Reached only when poll itself timed out and no time is left; an empty round after a
            // lost race polls again.
            return WAIT_TIMEOUT;
        }
    }
}

} // namespace platform
