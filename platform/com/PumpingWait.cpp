/*
 * Waits that also watch the current thread's apartment. MsgWaitForMultipleObjects adds the
 * apartment's wake event as one extra object after the caller's objects. CoWaitForMultipleHandles
 * loops over that wait, running queued inbound calls with PumpInboundCalls until one of the
 * caller's objects signals or the overall time-out runs out. Remaining carries one deadline across
 * the repeated waits, so restarting a wait never extends it.
 */
#include "platform/com/PumpingWait.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"
#include "platform/sync/Wait.h"

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What is left of a time-out that began at `start`.
uint32_t Remaining(uint32_t timeoutMs, Clock::time_point start) {
    // INFINITE passes through unchanged; otherwise, for example, timeoutMs 500 with 620 ms elapsed
    // gives 0 rather than a wrapped unsigned value.
    if (timeoutMs == platform::INFINITE) {
        return platform::INFINITE;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return elapsed >= timeoutMs ? 0 : timeoutMs - static_cast<uint32_t>(elapsed);
}

} // namespace

size_t PumpInboundCalls() {
    auto apartment = CurrentThreadApartment();
    if (!apartment) {
        return 0;
    }
    const size_t ran = apartment->RunPending();
    // Follow-up calls run only when at least one pending call did, and the returned total counts
    // both.
    return ran == 0 ? 0 : ran + apartment->RunFollowingCalls();
}

uint32_t MsgWaitForMultipleObjects(std::span<platform::Waitable* const> objects, uint32_t timeoutMs) {
    auto apartment = CurrentThreadApartment();
    if (!apartment) {
        return platform::WaitForMultipleObjects(objects, timeoutMs);
    }
    // The index one past the caller's last object stands for the wake event; with three objects it
    // is WAIT_OBJECT_0 + 3.
    const auto inbound = static_cast<uint32_t>(platform::WAIT_OBJECT_0 + objects.size());
    // Calls that are already queued are reported at once, without waiting.
    if (apartment->HasPending()) {
        return inbound;
    }
    std::vector<platform::Waitable*> all(objects.begin(), objects.end());
    all.push_back(&apartment->WakeEvent());
    const auto start = Clock::now();
    for (;;) {
        const uint32_t remaining = Remaining(timeoutMs, start);
        const uint32_t result = platform::WaitForMultipleObjects(all, remaining);
        // The wake event may be left over from calls that were already run; only a waiting call counts.
        if (result != inbound || apartment->HasPending()) {
            return result;
        }
        // A wake-up without a call never outlasts the deadline, however often it comes.
        if (remaining == 0) {
            return platform::WAIT_TIMEOUT;
        }
    }
}

HRESULT CoWaitForMultipleHandles(DWORD, DWORD timeoutMs, std::span<platform::Waitable* const> objects,
                                 DWORD* index) {
    if (objects.empty() || index == nullptr) {
        return E_INVALIDARG;
    }
    const auto start = Clock::now();
    for (;;) {
        const uint32_t result = MsgWaitForMultipleObjects(objects, Remaining(timeoutMs, start));
        if (result == platform::WAIT_TIMEOUT) {
            return RPC_S_CALLPENDING;
        }
        if (result == platform::WAIT_FAILED) {
            return E_FAIL;
        }
        if (result == platform::WAIT_OBJECT_0 + objects.size()) {
            PumpInboundCalls();
            continue;
        }
        *index = result;
        return S_OK;
    }
}
