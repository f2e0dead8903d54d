#pragma once

#include "connector/io/BaseIO.h"
#include "platform/files/UniqueFd.h"

#include <cstdint>
#include <mutex>
#include <sys/types.h>

// A file as a device (holder type code 1). Open takes the file's name (ANSI code page, a path as
// Linux knows it) and creates the file when it is missing. The file is held with an exclusive
// lock (flock: advisory, so only openers that lock are kept out); a file locked by someone else
// is ERROR_SHARING_VIOLATION (0x80070020).
//
// Reads continue from the device's own read position, which starts at the beginning of the file
// at every Open; writes append at the end and never move the read position, so a write during
// listen mode neither skips nor repeats bytes still to be read. Transfers on a file complete at
// once: the time-outs are not used, and a read at the end of the file gives 0 bytes with S_OK.
class CFileIO : public CBaseIO {
public:
    CFileIO() = default;
    ~CFileIO() override;

    HRESULT Open(const char* device, int32_t timeoutMs, const char* extra) override;
    HRESULT Close(int32_t timeoutMs) override;
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) override;
    HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) override;
    // Data at once, no states; pauses briefly first while nothing is left to read.
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount) override;
    HRESULT TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) override;
    // No states.
    HRESULT GetState(uint32_t* states, int32_t* stateCount) override;
    HRESULT SetState(const uint32_t* states, int32_t count) override;
    // Discards the input of a terminal; a file has no input queue (0x80070001).
    HRESULT ClearRXBuffer() override;

private:
    bool NothingToRead();

    platform::UniqueFd file_;
    // The host's Read and the receive thread's reads may run at once: each takes the bytes at the
    // read position and moves it on under this lock, so no byte is read twice.
    std::mutex readLock_;
    off_t readPosition_ = 0;
};
