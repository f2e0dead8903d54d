#pragma once

#include "connector/io/BaseIO.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A device that replays a script: after each step's delay (counted from the previous step, the
// first from the first wait) its bytes arrive, its states are reported, or its wait or read
// fails. Waits end at their time-out or when the cancel event is set, as a real device's do.
// It stands in for devices whose timing and failures cannot be produced at will.
class CScriptedDevice final : public CBaseIO {
public:
    using Clock = std::chrono::steady_clock;

    struct Step {
        int delayMs = 0;
        std::string bytes;
        std::vector<uint32_t> states;
        HRESULT waitResult = S_OK; // the wait fails with it
        HRESULT readResult = S_OK; // the wait reports data and the read fails with it
    };
    static Step Bytes(int delayMs, std::string bytes) { return {delayMs, std::move(bytes), {}, S_OK, S_OK}; }
    static Step States(int delayMs, std::vector<uint32_t> states, std::string bytes = {}) {
        return {delayMs, std::move(bytes), std::move(states), S_OK, S_OK};
    }
    static Step WaitFails(int delayMs, HRESULT result) { return {delayMs, {}, {}, result, S_OK}; }
    static Step ReadFails(int delayMs, HRESULT result) { return {delayMs, {}, {}, S_OK, result}; }

    explicit CScriptedDevice(std::vector<Step> script);

    HRESULT Open(const char*, int32_t, const char*) override { return S_OK; }
    HRESULT Close(int32_t) override { return S_OK; }
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) override;
    HRESULT WriteSync(const uint8_t*, int32_t& count, int32_t) override;
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount) override;
    HRESULT TranslateState(uint32_t, uint32_t*, int32_t* stateCount) override;
    HRESULT GetState(uint32_t*, int32_t* stateCount) override;
    HRESULT SetState(const uint32_t*, int32_t) override { return S_OK; }
    HRESULT ClearRXBuffer() override { return S_OK; }

    // When step `index` was played, if it was.
    std::optional<Clock::time_point> PlayedAt(size_t index) const;
    int Waits() const;
    // The shortest time-out a wait was given (-1 counts as none).
    int32_t ShortestWaitMs() const;

private:
    // Waits on the cancel event until `until` (none: for ever); false when cancelled.
    static bool Sleep(platform::Event* cancel, std::optional<Clock::time_point> until);

    mutable std::mutex lock_;
    std::vector<Step> script_;
    std::vector<Clock::time_point> played_;
    std::optional<Clock::time_point> lastPlayed_;
    std::string arrived_;
    HRESULT readFailure_ = S_OK;
    int waits_ = 0;
    int32_t shortestWaitMs_ = INT32_MAX;
};
