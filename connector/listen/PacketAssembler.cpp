#include "connector/listen/PacketAssembler.h"

#include "connector/io/IdlePause.h"
#include "connector/io/IoHolder.h"
#include "connector/trace/TraceLog.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Event.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
constexpr HRESULT kCancelled = platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED);
// A socket's peer closed the connection.
constexpr HRESULT kPeerClosed = platform::HRESULT_FROM_WIN32(platform::ERROR_GRACEFUL_DISCONNECT);
// What a device answers while it is not open.
constexpr HRESULT kNotOpen = E_UNEXPECTED;
// A read after a wait that reported data takes what has arrived at once; only when nothing has
// (the report came before the bytes) does it wait for them, this long at most.
constexpr int32_t kReadTimeoutMs = 1;
constexpr int32_t kStateCapacity = 10;
// In last-delimiter mode the device is looked at this many times per time-out.
constexpr uint32_t kLastDelimiterPolls = 5;

void TraceError(const char* text, HRESULT code) {
    WriteTrace(text, -1, false, code, eTraceError, 1);
}

} // namespace

CPacketAssembler::CPacketAssembler()
    : buffer_(std::make_unique<uint8_t[]>(PacketRules::kMaxPacketSize + 1)) {}

void CPacketAssembler::Start(PacketRules rules) {
    rules_ = std::move(rules);
    Forget();
    keptDeviceEnd_ = false;
    std::memset(buffer_.get(), 0, PacketRules::kMaxPacketSize + 1);
}

bool CPacketAssembler::TimedOut(const Assembly& assembly) const {
    return !assembly.start || Clock::now() >= *assembly.start + std::chrono::milliseconds(rules_.timeoutMs);
}

int32_t CPacketAssembler::WaitTimeMs(const Assembly& assembly) const {
    if (!Expires()) {
        return -1;
    }
    int64_t waitMs = rules_.timeoutMs;
    if (rules_.lastDelimiterMode) {
        waitMs = std::min<int64_t>(waitMs, rules_.timeoutMs / kLastDelimiterPolls);
    }
    // A wait lasts no longer than the packet has left, so a late byte does not delay its delivery.
    if (assembly.start) {
        const auto end = *assembly.start + std::chrono::milliseconds(rules_.timeoutMs);
        waitMs = std::min<int64_t>(waitMs,
                                   std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count());
    }
    // Never 0: a zero time-out would poll the device without pause.
    return static_cast<int32_t>(std::clamp<int64_t>(waitMs, 1, INT32_MAX));
}

bool CPacketAssembler::ReadOnce(CIoHolder& device, platform::Event& cancel, IPacketSink& sink,
                                Assembly& assembly) {
    const int32_t waitMs = WaitTimeMs(assembly);
    bool dataAvailable = false;
    uint32_t states[kStateCapacity] = {};
    int32_t stateCount = kStateCapacity;
    const HRESULT waited = device.WaitForData(waitMs, &cancel, dataAvailable, states, &stateCount);
    if (waited == kTimeout || waited == kCancelled) {
        return false;
    }
    if (waited == kPeerClosed || waited == kNotOpen) {
        // The control closes such a device soon, once what was read before has been delivered:
        // the bytes held go out as the last packet at once; then look again only after a pause.
        if (assembly.have > 0) {
            assembly.deviceEnded = true;
        } else {
            deviceEnded_.store(true);
            IdlePause(waitMs, &cancel);
        }
        return false;
    }
    if (FAILED(waited)) {
        assembly.error = waited; // a removed device (0x80070005) or any other failure
        return false;
    }
    if (stateCount > 0) {
        const HRESULT stored =
            sink.OnStates(std::span(states, static_cast<size_t>(std::min(stateCount, kStateCapacity))));
        if (FAILED(stored)) {
            assembly.error = stored;
            return false;
        }
    }
    if (!dataAvailable) {
        return false;
    }
    if (!assembly.start) {
        assembly.start = Clock::now();
    }
    const int32_t room = rules_.maxPacketSize - static_cast<int32_t>(assembly.have);
    int32_t count = room;
    HRESULT read = device.ReadSync(Bytes() + assembly.have, count, 0);
    if (count == 0 && (SUCCEEDED(read) || read == kTimeout)) {
        count = room;
        read = device.ReadSync(Bytes() + assembly.have, count, kReadTimeoutMs);
    }
    if (FAILED(read) && read != kTimeout) {
        assembly.error = read;
        return false;
    }
    count = std::clamp(count, 0, room);
    assembly.have += static_cast<size_t>(count);
    return count > 0;
}

std::optional<size_t> CPacketAssembler::FindFirst(size_t from, size_t to) const {
    const auto* begin = Bytes() + from;
    const auto* end = Bytes() + to;
    const auto* found = std::search(begin, end, rules_.delimiter.begin(), rules_.delimiter.end());
    return found == end ? std::nullopt : std::optional<size_t>(static_cast<size_t>(found - Bytes()));
}

std::optional<size_t> CPacketAssembler::FindLast(size_t from, size_t to) const {
    const auto* begin = Bytes() + from;
    const auto* end = Bytes() + to;
    const auto* found = std::find_end(begin, end, rules_.delimiter.begin(), rules_.delimiter.end());
    return found == end ? std::nullopt : std::optional<size_t>(static_cast<size_t>(found - Bytes()));
}

void CPacketAssembler::FindDelimiter(Assembly& assembly) const {
    if (rules_.delimiter.empty()) {
        return;
    }
    // Only an occurrence that ends in the bytes not searched yet can be new.
    const size_t delimiterSize = rules_.delimiter.size();
    const size_t from = assembly.searched >= delimiterSize ? assembly.searched - delimiterSize + 1 : 0;
    if (!rules_.lastDelimiterMode) {
        if (!assembly.delimiterAt) {
            assembly.delimiterAt = FindFirst(from, assembly.have);
        }
    } else if (const auto last = FindLast(from, assembly.have)) {
        assembly.delimiterAt = last;
    }
    assembly.searched = assembly.have;
}

CPacketAssembler::Outcome CPacketAssembler::Assemble(CIoHolder& device, platform::Event& cancel,
                                                     IPacketSink& sink) {
    Assembly assembly;
    assembly.error = pendingError_;
    assembly.have = carryOver_;
    assembly.deviceEnded = std::exchange(keptDeviceEnd_, false);
    if (assembly.have > 0) {
        assembly.start = Clock::now();
        if (!rules_.delimiter.empty()) {
            assembly.delimiterAt = FindFirst(0, assembly.have);
        }
        // Last-delimiter mode looks for the last occurrence in the carried bytes too.
        assembly.searched = rules_.lastDelimiterMode ? 0 : assembly.have;
    }
    // A complete packet carried over goes out without reading, except in last-delimiter mode,
    // which reads on for a later record.
    bool read = !(assembly.delimiterAt && !rules_.lastDelimiterMode);
    if (read && carryAt_ > 0) {
        // Reading needs the whole room: the carried bytes move to the front, once per read rather
        // than once per packet.
        std::memmove(buffer_.get(), Bytes(), carryOver_);
        carryAt_ = 0;
    }
    const bool takingHeld = heldLeft_.has_value();
    for (;;) {
        bool arrived = false;
        if (read) {
            if (SUCCEEDED(assembly.error)) {
                arrived = takingHeld ? ReadHeld(device, assembly) : ReadOnce(device, cancel, sink, assembly);
            }
            FindDelimiter(assembly);
            if (rules_.lastDelimiterMode && arrived && assembly.delimiterAt) {
                assembly.start = Clock::now();
            }
        }
        read = true;
        // Taking what was held, the bytes end the packet once no more are held. The cancel event is
        // looked at last: that costs a system call, and the check after the loop catches a stop
        // whatever ended it.
        if (FAILED(assembly.error) || assembly.deviceEnded ||
            (assembly.delimiterAt && !rules_.lastDelimiterMode) || (Expires() && TimedOut(assembly)) ||
            assembly.have >= static_cast<size_t>(rules_.maxPacketSize) || (takingHeld && !arrived) ||
            (!takingHeld && cancel.IsSet())) {
            break;
        }
    }
    if (!takingHeld && cancel.IsSet()) {
        TraceError("CReceiveThread::Command -- IsTerminating == TRUE", 0);
        Keep(assembly);
        return Outcome::Terminated;
    }
    if (takingHeld && CutByTheStop(assembly)) {
        // Delivered, the bytes would reach the host as a packet the sender never made.
        TraceError("CReceiveThread::Command -- the bytes of a packet that the stop cut short are dropped", 0);
        Forget();
        return Outcome::Continue;
    }
    if (FAILED(assembly.error)) {
        sink.OnError(assembly.error);
    }
    const bool cut = assembly.delimiterAt.has_value();
    Deliver(assembly, sink);
    if (FAILED(assembly.error)) {
        TraceError("CReceiveThread::Command -- Error when receiving data (in listen mode)", assembly.error);
    }
    return FAILED(assembly.error) && !cut ? Outcome::Ended : Outcome::Continue;
}

void CPacketAssembler::TakeHeld(CIoHolder& device, IPacketSink& sink, const std::function<bool()>& stopped) {
    int32_t held = 0;
    const HRESULT asked = device.GetHeldInput(held);
    if (FAILED(asked)) {
        TraceError("CReceiveThread::Command -- the bytes the device holds are not known, none are read",
                   asked);
    }
    heldLeft_ = static_cast<size_t>(std::max(held, 0));
    // Never set: taking the held bytes waits for nothing.
    platform::Event noCancel(platform::EventReset::Manual);
    while ((carryOver_ > 0 || *heldLeft_ > 0 || FAILED(pendingError_)) && !stopped()) {
        if (Assemble(device, noCancel, sink) == Outcome::Ended) {
            break;
        }
    }
    heldLeft_.reset();
}

bool CPacketAssembler::ReadHeld(CIoHolder& device, Assembly& assembly) {
    const size_t room = static_cast<size_t>(rules_.maxPacketSize) - assembly.have;
    int32_t count = static_cast<int32_t>(std::min(room, *heldLeft_));
    if (count == 0) {
        return false;
    }
    if (!assembly.start) {
        assembly.start = Clock::now();
    }
    const HRESULT read = device.ReadSync(Bytes() + assembly.have, count, 0);
    if (FAILED(read) && read != kTimeout) {
        assembly.error = read;
        return false;
    }
    count = std::clamp(count, 0, static_cast<int32_t>(room));
    // Fewer than the system said were held: nothing more is.
    *heldLeft_ = count == 0 ? 0 : *heldLeft_ - std::min(*heldLeft_, static_cast<size_t>(count));
    assembly.have += static_cast<size_t>(count);
    return count > 0;
}

void CPacketAssembler::Keep(const Assembly& assembly) {
    carryOver_ = assembly.have;
    pendingError_ = assembly.error;
    keptDeviceEnd_ = assembly.deviceEnded;
}

bool CPacketAssembler::CutByTheStop(const Assembly& assembly) const {
    // Whole are a delimited packet, a full one, one the device's end or an error closes, and one
    // that its time-out closes: without a delimiter a time-out makes every packet, so the stop only
    // comes before it.
    const bool whole = assembly.delimiterAt || assembly.deviceEnded || FAILED(assembly.error) ||
                       assembly.have >= static_cast<size_t>(rules_.maxPacketSize) ||
                       (Expires() && (rules_.delimiter.empty() || TimedOut(assembly)));
    return assembly.have > 0 && !whole;
}

void CPacketAssembler::Forget() {
    carryOver_ = 0;
    carryAt_ = 0;
    pendingError_ = S_OK;
}

void CPacketAssembler::Deliver(Assembly& assembly, IPacketSink& sink) {
    uint8_t* buffer = Bytes();
    if (!assembly.delimiterAt) {
        if (assembly.have > 0) {
            sink.OnPacket(std::span(buffer, assembly.have));
        }
        Forget();
        return;
    }
    const size_t at = *assembly.delimiterAt;
    const size_t delimiterSize = rules_.delimiter.size();
    size_t begin = 0;
    // In last-delimiter mode the packet is the record between the last two delimiters.
    if (rules_.lastDelimiterMode) {
        if (const auto previous = FindLast(0, at)) {
            begin = *previous + delimiterSize;
        }
    }
    const size_t end = at + (rules_.includeDelimiter ? delimiterSize : 0);
    if (end > begin) {
        sink.OnPacket(std::span(buffer + begin, end - begin));
    }
    const size_t rest = at + delimiterSize;
    carryOver_ = assembly.have - rest;
    carryAt_ += rest;
    // An error met a buffered delimiter: the next assembly delivers the rest and reports it again.
    pendingError_ = assembly.error;
}
