#include "connector/io/TCPIO.h"

#include "connector/io/CheckTCPClosedThread.h"
#include "connector/io/DeviceResults.h"
#include "connector/io/DeviceTrace.h"
#include "connector/io/PortTransfer.h"
#include "connector/io/SocketStateTable.h"
#include "platform/com/ComBoundary.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/FdWaitable.h"
#include "platform/sync/Wait.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <string>
#include <sys/socket.h>
#include <system_error>

namespace {

constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
constexpr HRESULT kCancelled = platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED);
constexpr HRESULT kPeerClosed = platform::HRESULT_FROM_WIN32(platform::ERROR_GRACEFUL_DISCONNECT);
// A watcher cycle: the watcher also notices within it that another thread closed the device.
constexpr int32_t kWatchCycleMs = 1000;
// Close waits no longer for the peer's answer: a peer that never answers must not freeze the host.
constexpr int32_t kCloseWaitLimitMs = 2000;

HRESULT SocketResult(int error) {
    return platform::HRESULT_FROM_WIN32(platform::SocketErrorFromErrno(error));
}

HRESULT WaitFailure(uint32_t waited) {
    return waited == platform::WAIT_FAILED ? platform::HRESULT_FROM_WIN32(platform::GetLastError())
                                           : E_UNEXPECTED;
}

// After our own shutdown: drops what the peer still sends until its end arrives. S_OK once it came
// (or the connection broke), 0x800705B4 when the time ran out first.
HRESULT AwaitPeerClose(int fd, int32_t timeoutMs) {
    const platform::Deadline deadline(timeoutMs < 0 ? kCloseWaitLimitMs
                                                    : std::min(timeoutMs, kCloseWaitLimitMs));
    std::array<uint8_t, 4096> dropped{};
    for (;;) {
        const ssize_t got = recv(fd, dropped.data(), dropped.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            return S_OK;
        }
        const int waitMs = deadline.RemainingMs();
        if (waitMs == 0) {
            return kTimeout;
        }
        if (got < 0 && errno == EAGAIN) {
            pollfd entry{fd, POLLIN | POLLRDHUP, 0};
            poll(&entry, 1, waitMs);
        }
    }
}

} // namespace

const CTCPIO::EndTexts CTCPIO::kReadTexts{
    "CTCPIO::ReadSync -- no device connected",
    "CTCPIO::ReadSync -- WSARecv() --> connection already closed",
    "CTCPIO::ReadSync -- WSARecv() --> SOCKET_ERROR",
};
const CTCPIO::EndTexts CTCPIO::kWriteTexts{
    "CTCPIO::WriteSync -- no device connected",
    "CTCPIO::WriteSync -- WSASend() --> connection already closed",
    "CTCPIO::WriteSync -- WSASend()",
};
const CTCPIO::EndTexts CTCPIO::kWaitTexts{
    "CTCPIO::WaitForData -- no device connected",
    "CTCPIO::WaitForData -- WSAWaitForMultipleEvents() --> WSA_WAIT_EVENT_0 --> WSAEnumNetworkEvents() --> "
    "connection already closed",
    "CTCPIO::WaitForData -- WSAWaitForMultipleEvents() --> WSA_WAIT_EVENT_0 --> WSAEnumNetworkEvents() --> "
    "BIT 5",
};

struct CTCPIO::Connection {
    explicit Connection(platform::UniqueFd connected) : socket(std::move(connected)) {}

    int Fd() const { return socket.Get(); }

    // Receives without waiting and records the end it meets, as one step: the socket reports a
    // reset to one reader only, and a reader that meets the plain end just after it must find the
    // reset recorded, or the host would hear of a close where the peer reset the connection.
    ssize_t Receive(void* buffer, size_t size, int flags) {
        std::scoped_lock lock(receiving);
        const ssize_t got = recv(Fd(), buffer, size, flags | MSG_DONTWAIT);
        const int error = errno;
        if (got == 0) {
            RecordEnd(kPeerClosed);
        } else if (got < 0 && error != EAGAIN && error != EINTR) {
            RecordEnd(SocketResult(error));
        }
        errno = error;
        return got;
    }

    // Records the peer's end. A reset outranks a plain close that another thread met first (the
    // socket reports a reset to one reader only).
    void RecordEnd(HRESULT hr) {
        HRESULT current = S_OK;
        while (!end.compare_exchange_weak(current, hr)) {
            if (current != S_OK && (current != kPeerClosed || hr == kPeerClosed)) {
                return;
            }
        }
    }

    platform::UniqueFd socket;
    std::mutex receiving;
    // Set when the device lets go of the connection; wakes every thread waiting on it.
    platform::Event closed{platform::EventReset::Manual};
    // Written before `closed` is set: the close followed the peer's end.
    std::atomic<bool> byPeer{false};
    std::atomic<HRESULT> end{S_OK};
    // The socket was writable from its connection on; the first wait reports that once.
    std::atomic<bool> writeReported{false};
};

CTCPIO::CTCPIO() : watcher_(std::make_unique<CCheckTCPClosedThread>(*this)) {}

CTCPIO::~CTCPIO() {
    Close(1000);
    watcher_.reset();
}

std::shared_ptr<CTCPIO::Connection> CTCPIO::Acquire() const {
    std::scoped_lock lock(lock_);
    return connection_;
}

HRESULT CTCPIO::Open(const char* device, int32_t timeoutMs, const char* extra) {
    CTraceCall call(kDeviceTrace, "CTCPIO::Open", 4);
    if (IsOpen()) {
        Close(timeoutMs);
    }
    // The watcher of a connection that the peer ended has run out by itself: collect it.
    watcher_->StopThread();
    stop_.Reset();
    DropPendingClose();
    unreportedEnd_.store(S_OK);
    HRESULT hr = DeviceOpen(device, timeoutMs, extra);
    if (SUCCEEDED(hr) && IsOpen()) {
        watched_ = Acquire();
        hr = watcher_->StartThread();
        if (FAILED(hr)) {
            call.Error("CTCPIO::Open -- _beginthreadex()", hr);
            StopWatching();
            Int_Close(0, true, false);
        }
    }
    return call.Return(hr);
}

HRESULT CTCPIO::Attach(platform::UniqueFd socket, const CTraceCall& call) {
    std::shared_ptr<Connection> connection;
    const HRESULT hr = ComBoundary([&] {
        connection = std::make_shared<Connection>(std::move(socket));
        return S_OK;
    });
    if (FAILED(hr)) {
        call.Error("CTCPIO::Open -- WSACreateEvent()", hr);
        return hr;
    }
    std::scoped_lock lock(lock_);
    connection_ = std::move(connection);
    SetOpen(true);
    return S_OK;
}

HRESULT CTCPIO::Close(int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CTCPIO::Close", 4);
    DropPendingClose();
    const HRESULT hr = Int_Close(timeoutMs, true, false);
    {
        // The host is done with the connection, also when the peer's end closed it first.
        std::scoped_lock lock(lock_);
        unreportedEnd_.store(S_OK);
    }
    // When Close returns, the watcher has let go of the socket too.
    watcher_->StopThread();
    return call.Return(hr);
}

HRESULT CTCPIO::Int_Close(int32_t timeoutMs, bool signalStop, bool byPeer) {
    CTraceCall call(kDeviceTrace, "CTCPIO::Int_Close", 4);
    std::shared_ptr<Connection> connection;
    {
        std::scoped_lock lock(lock_);
        connection = std::move(connection_);
        connection_.reset();
        SetOpen(false);
        if (connection && byPeer) {
            unreportedEnd_.store(connection->end.load());
        }
    }
    if (signalStop) {
        stop_.Set();
    }
    if (!connection) {
        return call.Return(S_OK);
    }
    connection->byPeer.store(byPeer);
    connection->closed.Set();
    HRESULT hr = S_OK;
    // Only our side is shut: the peer's close must still be able to reach us.
    if (shutdown(connection->Fd(), SHUT_WR) != 0 && errno != ENOTCONN) {
        hr = SocketResult(errno);
        call.Error("CTCPIO::Int_Close -- shutdown()", hr);
    } else if ((hr = AwaitPeerClose(connection->Fd(), timeoutMs)) != S_OK) {
        call.Error("CTCPIO::Int_Close -- WSAWaitForMultipleEvents() --> WAIT_TIMEOUT", hr);
    }
    // The socket closes with the last thread that still holds the connection.
    return call.Return(hr);
}

HRESULT CTCPIO::PeerEnd(Connection& connection) {
    if (const HRESULT end = connection.end.load(); end != S_OK) {
        return end;
    }
    uint8_t byte = 0;
    connection.Receive(&byte, 1, MSG_PEEK);
    return connection.end.load();
}

HRESULT CTCPIO::ReportEnd(const CTraceCall& call, HRESULT end, const EndTexts& texts) {
    call.Error(texts.closed, kPeerClosed);
    if (end != kPeerClosed) {
        call.Error(texts.failed, end);
    }
    return end;
}

HRESULT CTCPIO::CloseAtPeerEnd(const Connection& connection, const CTraceCall& call, const EndTexts& texts) {
    Int_Close(0, false, true);
    {
        // Reported here, not again by the next caller.
        std::scoped_lock lock(lock_);
        unreportedEnd_.store(S_OK);
    }
    return ReportEnd(call, connection.end.load(), texts);
}

HRESULT CTCPIO::ClosedMeanwhile(const Connection& connection, const CTraceCall& call, const EndTexts& texts) {
    if (connection.byPeer.load()) {
        unreportedEnd_.store(S_OK);
        return ReportEnd(call, connection.end.load(), texts);
    }
    return ReportNotOpen(call, texts.notOpen);
}

HRESULT CTCPIO::NotOpen(const CTraceCall& call, const EndTexts& texts) {
    if (const HRESULT end = unreportedEnd_.exchange(S_OK); end != S_OK) {
        return ReportEnd(call, end, texts);
    }
    return ReportNotOpen(call, texts.notOpen);
}

HRESULT CTCPIO::ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CTCPIO::ReadSync", 4);
    const int32_t capacity = std::max(count, 0);
    count = 0;
    const std::shared_ptr<Connection> connection = Acquire();
    if (!connection) {
        return call.Return(NotOpen(call, kReadTexts));
    }
    const int fd = connection->Fd();
    const platform::Deadline deadline(timeoutMs);
    HRESULT hr = S_OK;
    int32_t received = 0;
    while (received < capacity) {
        const ssize_t got =
            connection->Receive(buffer + received, static_cast<size_t>(capacity - received), 0);
        if (got > 0) {
            received += static_cast<int32_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got == 0 || errno != EAGAIN) {
            // Every receive error of a stream socket ends its connection (Receive recorded it).
            break;
        }
        const int waitMs = deadline.RemainingMs();
        if (waitMs == 0) {
            hr = kTimeout;
            break;
        }
        platform::FdWaitable socket(fd, POLLIN | POLLRDHUP);
        const std::array<platform::Waitable*, 2> objects{&socket, &connection->closed};
        const uint32_t waited = platform::WaitForMultipleObjects(objects, static_cast<uint32_t>(waitMs));
        if (waited == platform::WAIT_OBJECT_0 + 1) {
            if (received == 0) {
                return call.Return(ClosedMeanwhile(*connection, call, kReadTexts));
            }
            break;
        }
        if (waited == platform::WAIT_TIMEOUT) {
            hr = kTimeout;
            break;
        }
        if (waited != platform::WAIT_OBJECT_0) {
            hr = WaitFailure(waited);
            call.Error("CTCPIO::ReadSync -- WSAWaitForMultipleEvents()", hr);
            break;
        }
    }
    count = received;
    if (received > 0) {
        // The bytes first: a close or error met after them is reported by the next call.
        call.Detail("CTCPIO::ReadSync --> Data read:");
        call.Dump(buffer, received);
        return call.Return(S_OK);
    }
    if (connection->end.load() != S_OK && capacity > 0) {
        return call.Return(CloseAtPeerEnd(*connection, call, kReadTexts));
    }
    return call.Return(hr);
}

HRESULT CTCPIO::WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) {
    CTraceCall call(kDeviceTrace, "CTCPIO::WriteSync", 4);
    const int32_t wanted = std::max(count, 0);
    count = 0;
    const std::shared_ptr<Connection> connection = Acquire();
    if (!connection) {
        return call.Return(ReportNotOpen(call, kWriteTexts.notOpen));
    }
    call.Detail("CTCPIO::WriteSync --> Data to write:");
    call.Dump(bytes, wanted);
    const int fd = connection->Fd();
    const platform::Deadline deadline(timeoutMs);
    HRESULT hr = S_OK;
    int32_t sent = 0;
    while (sent < wanted) {
        // A peer that has gone answers with an error, never with SIGPIPE: the host's signal
        // handling is not ours to change.
        const ssize_t put =
            send(fd, bytes + sent, static_cast<size_t>(wanted - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            sent += static_cast<int32_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put == 0 || errno != EAGAIN) {
            hr = SocketResult(put == 0 ? EPIPE : errno);
            call.Error("CTCPIO::WriteSync -- WSASend()", hr);
            break;
        }
        // A write without a time-out ends with the host too: a peer that stops reading must not
        // hold the host's thread while it ends.
        if (deadline.IsOver()) {
            hr = kTimeout;
            break;
        }
        platform::FdWaitable socket(fd, POLLOUT);
        const std::array<platform::Waitable*, 2> objects{&socket, &connection->closed};
        const uint32_t waited =
            platform::WaitForMultipleObjects(objects, static_cast<uint32_t>(deadline.NextWaitMs()));
        if (waited == platform::WAIT_OBJECT_0 + 1) {
            hr = ClosedMeanwhile(*connection, call, kWriteTexts);
            break;
        }
        if (waited == platform::WAIT_TIMEOUT) {
            if (deadline.IsOver()) {
                hr = kTimeout;
                break;
            }
            continue;
        }
        if (waited != platform::WAIT_OBJECT_0) {
            hr = WaitFailure(waited);
            call.Error("CTCPIO::WriteSync -- WSAWaitForMultipleEvents()", hr);
            break;
        }
    }
    count = sent;
    if (hr == kTimeout) {
        if (sent > 0) {
            return call.Return(S_OK);
        }
        call.Error("CTCPIO::WriteSync -- WSAWaitForMultipleEvents() --> WAIT_TIMEOUT", hr);
    }
    return call.Return(hr);
}

HRESULT CTCPIO::WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                            int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CTCPIO::WaitForData", 5);
    dataAvailable = false;
    const auto fail = [&](HRESULT hr) {
        if (stateCount != nullptr) {
            *stateCount = 0;
        }
        return call.Return(hr);
    };
    const std::shared_ptr<Connection> connection = Acquire();
    if (!connection) {
        return fail(NotOpen(call, kWaitTexts));
    }
    const int fd = connection->Fd();
    int32_t queued = 0;
    if (QueuedInput(fd, queued) == 0 && queued > 0) {
        call.Detail("CTCPIO::WaitForData --> already data in buffer");
        dataAvailable = true;
        return call.Return(ReportNoStates(call, "CTCPIO::WaitForData", stateCount));
    }
    // Writability is level-triggered: it is reported once, by the first wait after the connection,
    // and never waited for (every wait would end at once).
    const bool firstWait = !connection->writeReported.load();
    const platform::Deadline deadline(firstWait ? 0 : timeoutMs);
    platform::FdWaitable socket(fd, POLLIN | POLLPRI | POLLRDHUP);
    const std::array<platform::Waitable*, 3> objects{&socket, &connection->closed, cancel};
    const size_t objectCount = cancel != nullptr ? 3 : 2;
    uint32_t events = 0;
    HRESULT hr = S_OK;
    bool ended = connection->end.load() != S_OK;
    while (!ended && events == 0) {
        const uint32_t waited = platform::WaitForMultipleObjects(
            std::span(objects.data(), objectCount), static_cast<uint32_t>(deadline.RemainingMs()));
        if (waited == platform::WAIT_OBJECT_0) {
            if ((socket.ReadyEvents() & POLLPRI) != 0) {
                // The urgent byte is taken out of the stream, or the socket would stay urgent.
                uint8_t urgent = 0;
                if (recv(fd, &urgent, 1, MSG_OOB | MSG_DONTWAIT) == 1) {
                    events |= FD_OOB;
                }
            }
            if (QueuedInput(fd, queued) == 0 && queued > 0) {
                events |= FD_READ;
            } else {
                ended = PeerEnd(*connection) != S_OK;
            }
        } else if (waited == platform::WAIT_OBJECT_0 + 1) {
            return fail(ClosedMeanwhile(*connection, call, kWaitTexts));
        } else if (waited == platform::WAIT_OBJECT_0 + 2) {
            hr = kCancelled;
            break;
        } else if (waited == platform::WAIT_TIMEOUT) {
            hr = kTimeout;
            break;
        } else {
            hr = WaitFailure(waited);
            call.Error("CTCPIO::WaitForData -- WSAWaitForMultipleEvents()", hr);
            break;
        }
    }
    if (ended) {
        return fail(CloseAtPeerEnd(*connection, call, kWaitTexts));
    }
    if (firstWait && (hr == S_OK || hr == kTimeout)) {
        connection->writeReported.store(true);
        events |= FD_WRITE;
        hr = S_OK;
    }
    if (FAILED(hr)) {
        return fail(hr);
    }
    dataAvailable = (events & FD_READ) != 0;
    return call.Return(TranslateState(events, states, stateCount));
}

HRESULT CTCPIO::TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CTCPIO::TranslateState", 5);
    if (stateCount == nullptr) {
        call.Error("CTCPIO::TranslateState -- pnCount == NULL", E_POINTER);
        return call.Return(E_POINTER);
    }
    const int32_t capacity = states != nullptr ? *stateCount : 0;
    *stateCount = CollectStates(kSocketEventTable, events, states, capacity);
    for (int32_t i = 0; i < *stateCount; ++i) {
        call.Detail("CTCPIO::TranslateState Flags Found", static_cast<int32_t>(states[i]));
    }
    return call.Return(S_OK);
}

HRESULT CTCPIO::GetState(uint32_t* /*states*/, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CTCPIO::GetState", 4);
    return call.Return(ReportNoStates(call, "CTCPIO::GetState", stateCount));
}

HRESULT CTCPIO::SetState(const uint32_t* /*states*/, int32_t /*count*/) {
    return DeviceNoOp("CTCPIO::SetState", 4);
}

HRESULT CTCPIO::ClearRXBuffer() {
    return DeviceNoOp("CTCPIO::ClearRXBuffer", 4);
}

HRESULT CTCPIO::GetHeldInput(int32_t& count) {
    CTraceCall call(kDeviceTrace, "CTCPIO::GetHeldInput", 5);
    count = 0;
    // Not through NotOpen: a peer's end that nobody has heard of yet stays for the next read.
    const std::shared_ptr<Connection> connection = Acquire();
    if (!connection) {
        return call.Return(ReportNotOpen(call, "CTCPIO::GetHeldInput -- connection not open"));
    }
    if (const int error = QueuedInput(connection->Fd(), count)) {
        const HRESULT hr = platform::HResultFromErrno(error);
        call.Error("CTCPIO::GetHeldInput -- ioctlsocket()", hr);
        return call.Return(hr);
    }
    return call.Return(S_OK);
}

HRESULT CTCPIO::WaitForClose_Loop() {
    if (!watched_) {
        return kPeerClosed;
    }
    Connection& connection = *watched_;
    const platform::Deadline cycle(kWatchCycleMs);
    platform::FdWaitable socket(connection.Fd(), POLLRDHUP);
    const std::array<platform::Waitable*, 3> objects{&connection.closed, &stop_, &socket};
    // A wake-up of the socket without the peer's end (none seen so far) waits out the cycle without
    // it.
    size_t objectCount = objects.size();
    for (;;) {
        const uint32_t waited = platform::WaitForMultipleObjects(std::span(objects.data(), objectCount),
                                                                 static_cast<uint32_t>(cycle.RemainingMs()));
        if (waited == platform::WAIT_OBJECT_0) {
            return connection.byPeer.load() ? S_OK : kPeerClosed;
        }
        if (waited == platform::WAIT_OBJECT_0 + 1) {
            return kPeerClosed;
        }
        if (waited == platform::WAIT_TIMEOUT) {
            return kTimeout;
        }
        if (waited != platform::WAIT_OBJECT_0 + 2) {
            return WaitFailure(waited);
        }
        int32_t queued = 0;
        if (QueuedInput(connection.Fd(), queued) == 0 && queued > 0) {
            // The peer ended with bytes still unread. The host learns of it now, whether anybody
            // reads or not; the connection stays open, so the bytes can be read until the device
            // closes (a reader that meets the end closes it, without a second report).
            return S_OK;
        }
        if (PeerEnd(connection) == S_OK) {
            objectCount = 2;
            continue;
        }
        Int_Close(0, false, true);
        // A Close of the host's that came first has taken the connection: no OnClose then.
        return connection.byPeer.load() ? S_OK : kPeerClosed;
    }
}

void CTCPIO::StopWatching() {
    watched_.reset();
}

void CTCPIO::SignalStop() {
    stop_.Set();
}
