#pragma once

#include "connector/io/BaseIO.h"

#include <atomic>
#include <chrono>
#include <cstdint>

// The test device (holder type code 0): needs no hardware and answers every read with a fixed
// sentence. It is never open in its own eyes; every operation works without Open, and all but
// ReadSync do nothing. Reads are paced (one per kReadPace), so that listen mode on it produces
// data at a bounded rate instead of as fast as the receive thread can loop.
class CNULLIO : public CBaseIO {
public:
    static constexpr std::chrono::milliseconds kReadPace{1};

    CNULLIO() = default;

    HRESULT Open(const char* device, int32_t timeoutMs, const char* extra) override;
    HRESULT Close(int32_t timeoutMs) override;
    // Copies the first min(count, 45) bytes of "The quick brown fox jumps over the lazy dog." and
    // its NUL, from its start at every call.
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) override;
    // Sends nothing; the count stays as given.
    HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) override;
    // Data at once, no states.
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount) override;
    HRESULT TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) override;
    // No states.
    HRESULT GetState(uint32_t* states, int32_t* stateCount) override;
    HRESULT SetState(const uint32_t* states, int32_t count) override;
    HRESULT ClearRXBuffer() override;

private:
    // Waits for this read's turn: reads of any thread start at least kReadPace apart.
    void WaitForReadTurn();

    // When the next read may start, in steady_clock ticks.
    std::atomic<std::chrono::steady_clock::rep> nextRead_{0};
};
