#include "tests/connector/packets/ScriptedDevice.h"

#include "platform/errors/WinError.h"
#include "platform/sync/Event.h"
#include "platform/sync/WaitResult.h"

#include <algorithm>
#include <thread>

namespace {

// Returned when a wait ends with no step due, and when a read finds no bytes.
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
constexpr HRESULT kCancelled = platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED);

} // namespace

CScriptedDevice::CScriptedDevice(std::vector<Step> script) : script_(std::move(script)) {
    SetOpen(true);
}

bool CScriptedDevice::Sleep(platform::Event* cancel, std::optional<Clock::time_point> until) {
    for (;;) {
        uint32_t waitMs = platform::INFINITE;
        if (until) {
            // Rounding up keeps a fraction of a millisecond from becoming a zero wait: 0.4 ms left
            // waits 1 ms, and the loop then finds the deadline passed.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            if (left <= 0) {
                return true;
            }
            waitMs = static_cast<uint32_t>(left);
        }
        if (cancel == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        } else if (cancel->Wait(waitMs) == platform::WAIT_OBJECT_0) {
            return false;
        }
    }
}

HRESULT CScriptedDevice::WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable,
                                     uint32_t* states, int32_t* stateCount) {
    std::unique_lock lock(lock_);
    dataAvailable = false;
    // stateCount is in/out, so the caller's capacity is read before the count is reset.
    const int32_t capacity = *stateCount;
    *stateCount = 0;
    ++waits_;
    if (timeoutMs >= 0) {
        shortestWaitMs_ = std::min(shortestWaitMs_, timeoutMs);
    }
    const Clock::time_point now = Clock::now();
    // The first wait starts the clock for the first step's delay.
    if (!lastPlayed_) {
        lastPlayed_ = now;
    }
    // Bytes still unread, or a read failure not yet reported, count as data without playing
    // another step.
    if (!arrived_.empty() || FAILED(readFailure_)) {
        dataAvailable = true;
        return S_OK;
    }
    std::optional<Clock::time_point> until;
    if (timeoutMs >= 0) {
        until = now + std::chrono::milliseconds(timeoutMs);
    }
    // A step is due only if its time falls within this wait's time-out. With the last play at t, a
    // delay of 300 and a time-out of 100, t+300 is past t+100, so the wait sleeps to t+100 and
    // returns kTimeout with the step unplayed.
    const bool stepDue =
        played_.size() < script_.size() &&
        (!until || *lastPlayed_ + std::chrono::milliseconds(script_[played_.size()].delayMs) <= *until);
    if (stepDue) {
        until = *lastPlayed_ + std::chrono::milliseconds(script_[played_.size()].delayMs);
    }
    // The lock is released across the sleep, so ReadSync and the queries are not blocked for the
    // whole wait.
    lock.unlock();
    const bool slept = Sleep(cancel, until);
    lock.lock();
    if (!slept) {
        return kCancelled;
    }
    if (!stepDue) {
        return kTimeout;
    }
    const Step& step = script_[played_.size()];
    // The next delay counts from the actual play time, not the scheduled one.
    lastPlayed_ = Clock::now();
    played_.push_back(*lastPlayed_);
    // A failing wait step is consumed but delivers no bytes or states.
    if (FAILED(step.waitResult)) {
        return step.waitResult;
    }
    readFailure_ = step.readResult;
    arrived_ += step.bytes;
    // States beyond the caller's capacity are dropped.
    const int32_t reported = std::min(capacity, static_cast<int32_t>(step.states.size()));
    std::copy_n(step.states.begin(), reported, states);
    *stateCount = reported;
    dataAvailable = !arrived_.empty() || FAILED(readFailure_);
    return S_OK;
}

HRESULT CScriptedDevice::ReadSync(uint8_t* buffer, int32_t& count, int32_t) {
    std::scoped_lock lock(lock_);
    if (FAILED(readFailure_)) {
        count = 0;
        // The failure is reported once; the next read sees S_OK state again.
        return std::exchange(readFailure_, S_OK);
    }
    const int32_t taken = std::min(count, static_cast<int32_t>(arrived_.size()));
    std::copy_n(arrived_.begin(), taken, buffer);
    arrived_.erase(0, static_cast<size_t>(taken));
    count = taken;
    return taken > 0 ? S_OK : kTimeout;
}

HRESULT CScriptedDevice::WriteSync(const uint8_t*, int32_t& count, int32_t) {
    count = 0;
    return E_NOTIMPL;
}

HRESULT CScriptedDevice::TranslateState(uint32_t, uint32_t*, int32_t* stateCount) {
    *stateCount = 0;
    return S_OK;
}

HRESULT CScriptedDevice::GetState(uint32_t*, int32_t* stateCount) {
    *stateCount = 0;
    return S_OK;
}

std::optional<CScriptedDevice::Clock::time_point> CScriptedDevice::PlayedAt(size_t index) const {
    std::scoped_lock lock(lock_);
    return index < played_.size() ? std::optional(played_[index]) : std::nullopt;
}

int CScriptedDevice::Waits() const {
    std::scoped_lock lock(lock_);
    return waits_;
}

int32_t CScriptedDevice::ShortestWaitMs() const {
    std::scoped_lock lock(lock_);
    return shortestWaitMs_;
}
