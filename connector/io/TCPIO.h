#pragma once

#include "connector/io/BaseIO.h"
#include "platform/files/UniqueFd.h"
#include "platform/sync/Event.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CCheckTCPClosedThread;
class CTraceCall;

// A connected stream socket (TCP or Bluetooth RFCOMM). Derived devices only establish the
// connection (DeviceOpen); everything after is here: reads and writes with a total time-out,
// waits that report socket events as states 2000-2002, closing, and the close watcher that calls
// the OnClose callback when the peer ends the connection.
//
// The peer's close is noticed by whichever thread meets it first (the receive thread's wait, a
// read, the watcher). A reader meets it only once no received byte is left unread, and the device
// then closes itself. The watcher reports it at once, also while bytes are unread: the device then
// stays open, so those bytes can still be read until it closes. The socket and its events are closed
// once, by the last thread that still uses them, so no thread ever touches a closed (and possibly
// reused) fd. Sends never raise SIGPIPE. Close waits at most two seconds for the peer's answer.
class CTCPIO : public CBaseIO {
public:
    CTCPIO();
    ~CTCPIO() override;

    HRESULT Open(const char* device, int32_t timeoutMs, const char* extra) override;
    HRESULT Close(int32_t timeoutMs) override;
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) override;
    HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) override;
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount) override;
    HRESULT TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) override;
    // No states.
    HRESULT GetState(uint32_t* states, int32_t* stateCount) override;
    // Nothing to set or clear on a socket: S_OK.
    HRESULT SetState(const uint32_t* states, int32_t count) override;
    HRESULT ClearRXBuffer() override;
    HRESULT GetHeldInput(int32_t& count) override;

    // One cycle of the close watcher, on its thread, of up to a second: S_OK when the peer closed
    // (OnClose is due; the device stays open while received bytes are unread), 0x800705B4 when the cycle
    // ended without news, 0x800704CA when the device was closed or the watcher stopped.
    HRESULT WaitForClose_Loop();
    // The watcher's end: it lets go of the connection it watched.
    void StopWatching();
    // Ends the watcher's current wait.
    void SignalStop();

protected:
    // Establishes the connection and hands the connected socket to Attach. `device` is the
    // derived device's target text, `extra` its parameter (may be null).
    virtual HRESULT DeviceOpen(const char* device, int32_t timeoutMs, const char* extra) = 0;
    // Makes a connected, non-blocking socket the device's connection and sets the open flag.
    HRESULT Attach(platform::UniqueFd socket, const CTraceCall& call);
    // Closes the connection: the peer is told, what it still sends is dropped, and its answer is
    // awaited for at most `timeoutMs` (capped at two seconds; 0x800705B4 when it does not come).
    // `byPeer`: the close follows the peer's end, which the watcher then reports as OnClose.
    HRESULT Int_Close(int32_t timeoutMs, bool signalStop, bool byPeer);

private:
    struct Connection;

    std::shared_ptr<Connection> Acquire() const;
    // The peer's end as far as known: S_OK while the connection may still carry data (or bytes are
    // still unread); else 0x800704CA (closed) or the error that ended it (a reset).
    static HRESULT PeerEnd(Connection& connection);
    // The trace texts of an operation for a device that is not open, and for the peer's end:
    // closed, or ended by an error.
    struct EndTexts {
        const char* notOpen;
        const char* closed;
        const char* failed;
    };
    static const EndTexts kReadTexts;
    static const EndTexts kWriteTexts;
    static const EndTexts kWaitTexts;
    // Traces the peer's end `end` and returns it.
    static HRESULT ReportEnd(const CTraceCall& call, HRESULT end, const EndTexts& texts);
    // Closes after the peer's end that the caller met, and reports it.
    HRESULT CloseAtPeerEnd(const Connection& connection, const CTraceCall& call, const EndTexts& texts);
    // The result of an operation on a connection that another thread closed meanwhile.
    HRESULT ClosedMeanwhile(const Connection& connection, const CTraceCall& call, const EndTexts& texts);
    // The result of a read or wait while not open: once, the peer's end that closed the device
    // without being reported to a reader (the watcher met it), then E_UNEXPECTED.
    HRESULT NotOpen(const CTraceCall& call, const EndTexts& texts);

    mutable std::mutex lock_; // guards connection_
    std::shared_ptr<Connection> connection_;
    // The connection the watcher watches; touched by the watcher's thread only, and by Open before
    // it starts the watcher.
    std::shared_ptr<Connection> watched_;
    std::atomic<HRESULT> unreportedEnd_{S_OK};
    platform::Event stop_{platform::EventReset::Auto};
    std::unique_ptr<CCheckTCPClosedThread> watcher_;
};
