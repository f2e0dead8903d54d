#pragma once

#include "connector/io/BaseIO.h"
#include "connector/io/ParallelPortOps.h"
#include "platform/files/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// A parallel port (holder type code 3) through Linux ppdev. Open takes the port's name (LPTn,
// \\.\LPTn or a path such as /dev/parport0); the port is held exclusively. Reads and writes move
// what the port takes within their time-out (-1: no limit, 0: only what can go at once; a write
// without a limit also ends once the host is ending): a transfer that moved nothing in that time
// is 0x800705B4, a partial one succeeds. GetState reports the printer status as the codes
// 3000-3007.
class CLPTIO : public CBaseIO {
public:
    CLPTIO();
    explicit CLPTIO(std::unique_ptr<CParallelPortOps> ops);
    ~CLPTIO() override;

    HRESULT Open(const char* device, int32_t timeoutMs, const char* extra) override;
    HRESULT Close(int32_t timeoutMs) override;
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) override;
    HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) override;
    // Data at once, no states; pauses briefly first when the last read found nothing.
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount) override;
    HRESULT TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) override;
    HRESULT GetState(uint32_t* states, int32_t* stateCount) override;
    HRESULT SetState(const uint32_t* states, int32_t count) override;
    // A parallel port has no input queue to purge (0x80070001).
    HRESULT ClearRXBuffer() override;

private:
    // One non-blocking transfer, so that the receive thread's reads and the host's writes never
    // drive the port at the same time.
    int ReadOnce(uint8_t* buffer, int32_t capacity, int32_t& moved);
    int WriteOnce(const uint8_t* bytes, int32_t count, int32_t& moved);

    std::unique_ptr<CParallelPortOps> ops_;
    platform::UniqueFd port_;
    std::mutex transferLock_;
    std::atomic<bool> lastReadEmpty_{false};
};
