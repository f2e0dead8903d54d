#pragma once

#include "platform/com/HResult.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {
class Event;
}

// The connector's byte-stream device: a serial or parallel port, a file, a socket or the test
// device. The control owns at most one, through CIoHolder, and reaches it only through these
// operations. Devices have no locks of their own: the control serialises Open, Close, ReadSync,
// WriteSync, GetState, SetState and ClearRXBuffer, while in listen mode its receive thread calls
// WaitForData and ReadSync concurrently with them.
//
// Conventions of every operation:
// - results are HRESULTs; a failed system call gives HRESULT_FROM_WIN32 of its Windows error;
// - an operation that needs the connection returns E_UNEXPECTED while the device is not open;
// - time-outs are milliseconds, -1 meaning no limit;
// - byte and state counts are in/out: capacity in, number transferred or stored out;
// - a null state count gives E_POINTER;
// - every operation traces its entry and exit through IoTrace (DevInfo at level 4, the frequent
//   WaitForData and TranslateState at level 5) and each failure as a DevError line at level 2.
class CBaseIO {
public:
    // The control's OnClose callbacks; both get the user data given to SetCallbacks.
    using Callback = void (*)(void* userData);

    CBaseIO() = default;
    // A derived device closes itself when destroyed.
    virtual ~CBaseIO() = default;
    CBaseIO(const CBaseIO&) = delete;
    CBaseIO& operator=(const CBaseIO&) = delete;

    // Opens the device. `device` and `extra` are 8-bit texts in the ANSI code page whose meaning
    // depends on the device (serial: port name and settings string; socket: "host:service" and
    // keep-alive time, `extra` may be null). Reopening an open device closes it first.
    virtual HRESULT Open(const char* device, int32_t timeoutMs, const char* extra) = 0;
    // Closes the device; closing a closed device succeeds. It always ends closed.
    virtual HRESULT Close(int32_t timeoutMs) = 0;
    // Reads up to `count` bytes into `buffer`; `count` becomes the number read.
    virtual HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) = 0;
    // Writes `count` bytes; `count` becomes the number written.
    virtual HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) = 0;
    // Waits until data can be read, `timeoutMs` passes (0x800705B4) or `cancel` (may be null) is
    // set (0x800704C7). `dataAvailable` says whether data can be read; the line states seen
    // meanwhile go to `states` (capacity in *stateCount, at least 10 from every caller).
    // A device that is gone reports 0x80070005, the result on which a receive loop ends.
    virtual HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable,
                                uint32_t* states, int32_t* stateCount) = 0;
    // Turns the device's event bits into state codes (used inside WaitForData).
    virtual HRESULT TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) = 0;
    // The current line states as state codes.
    virtual HRESULT GetState(uint32_t* states, int32_t* stateCount) = 0;
    // Applies control codes in order; stops at the first failure (the codes before stay applied).
    virtual HRESULT SetState(const uint32_t* states, int32_t count) = 0;
    // Discards what the device has received and not yet been read.
    virtual HRESULT ClearRXBuffer() = 0;
    // How many received bytes the system holds for the device, not yet read: what a read of
    // time-out 0 takes without waiting. 0 for a device that makes or reads its data only when asked
    // (the test device, a file, a parallel port), which is what this default says.
    virtual HRESULT GetHeldInput(int32_t& count);

    // Stores the callbacks and the user data, then calls `init` (when given) at once on the
    // calling thread. The control calls it after every successful open. A close that was reported
    // while no OnClose callback was set is reported now, to the new one.
    void SetCallbacks(Callback init, Callback onClose, void* userData);
    // Calls the OnClose callback, when one is set, on the calling thread (a socket device's close
    // watcher calls it when the peer ends the connection); without one the close is kept for
    // SetCallbacks, since the peer may close before the control has set its callbacks.
    void FireOnClose();

    bool IsOpen() const { return open_.load(); }

protected:
    void SetOpen(bool open) { open_.store(open); }
    // Forgets a kept close: the connection it belonged to is over.
    void DropPendingClose();

private:
    std::atomic<bool> open_{false};
    // The callbacks are set on the control's thread and fired on a watcher thread.
    std::mutex callbackLock_;
    Callback init_ = nullptr;
    Callback onClose_ = nullptr;
    void* userData_ = nullptr;
    bool pendingClose_ = false;
};
