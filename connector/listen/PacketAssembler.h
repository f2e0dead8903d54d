#pragma once

#include "connector/listen/PacketRules.h"
#include "platform/com/HResult.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class CIoHolder;
namespace platform {
class Event;
}

// What an assembly hands on: packets, the line states the device reported, and the error that
// ends the reading.
class IPacketSink {
public:
    virtual ~IPacketSink() = default;
    virtual void OnPacket(std::span<const uint8_t> packet) = 0;
    // A failure (no memory for the states) ends the assembly as an error.
    virtual HRESULT OnStates(std::span<const uint32_t> states) = 0;
    virtual void OnError(HRESULT error) = 0;
};

// The packet cutting of listen mode's receive thread: reads the device and cuts its byte stream
// into packets by delimiter, size and time-out. Bytes after a cut stay in the buffer and begin
// the next packet.
//
// The time-out bounds one packet from its first byte (or from the start of the assembly when
// bytes were carried over); in last-delimiter mode every arrival while a delimiter is buffered
// starts it again, so the last complete record goes out after a quiet time-out.
class CPacketAssembler {
public:
    // How an assembly ended.
    enum class Outcome {
        Continue,   // go on with the next assembly
        Ended,      // an error ended the reading (reported, and the buffered bytes delivered)
        Terminated, // listen mode stops: nothing of the buffer was delivered
    };

    CPacketAssembler();

    // Takes the rules of a new start of listen mode and empties the buffer.
    void Start(PacketRules rules);
    // Forgets the end the device met in the last start of listen mode. The host's thread calls it
    // before the receive thread starts: the host asks DeviceEnded from then on, before Start runs.
    void ForgetDeviceEnd() { deviceEnded_.store(false); }

    // Assembles one packet from `device`. `cancel` is the terminate event of listen mode: it ends
    // every wait, and once set the assembly delivers nothing.
    Outcome Assemble(CIoHolder& device, platform::Event& cancel, IPacketSink& sink);

    // True once a wait found the device closed (or its peer gone) with no byte of a packet held:
    // everything read has been handed to the sink. Any thread.
    bool DeviceEnded() const { return deviceEnded_.load(); }

private:
    using Clock = std::chrono::steady_clock;

    struct Assembly {
        HRESULT error = S_OK;
        std::optional<Clock::time_point> start;
        size_t have = 0;
        // Bytes already looked through for the delimiter.
        size_t searched = 0;
        std::optional<size_t> delimiterAt;
        // The device ended (closed, or its peer gone) with bytes held.
        bool deviceEnded = false;
    };

    bool Expires() const { return !rules_.infinite || rules_.lastDelimiterMode; }
    bool TimedOut(const Assembly& assembly) const;
    int32_t WaitTimeMs(const Assembly& assembly) const;
    // One device wait and the read after it; true when bytes arrived.
    bool ReadOnce(CIoHolder& device, platform::Event& cancel, IPacketSink& sink, Assembly& assembly);
    // Looks for the delimiter (its last occurrence in last-delimiter mode) in the new bytes.
    void FindDelimiter(Assembly& assembly) const;
    std::optional<size_t> FindFirst(size_t from, size_t to) const;
    std::optional<size_t> FindLast(size_t from, size_t to) const;
    void Deliver(Assembly& assembly, IPacketSink& sink);
    // Where the packet being assembled begins; the positions of an assembly count from here.
    uint8_t* Bytes() const { return buffer_.get() + carryAt_; }

    PacketRules rules_;
    // The receive buffer: one byte more than the largest packet.
    std::unique_ptr<uint8_t[]> buffer_;
    // The bytes carried over to the next packet, and where in the buffer they begin.
    size_t carryOver_ = 0;
    size_t carryAt_ = 0;
    HRESULT pendingError_ = S_OK;
    std::atomic<bool> deviceEnded_{false};
};
