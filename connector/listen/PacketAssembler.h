#pragma once

#include "connector/listen/PacketRules.h"
#include "platform/com/HResult.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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
        Terminated, // reading stops: nothing more was delivered, the bytes read stay held
    };

    CPacketAssembler();

    // Takes the rules of a new start of listen mode and empties the buffer.
    void Start(PacketRules rules);
    // Forgets the end the device met in the last start of listen mode. The host's thread calls it
    // before the receive thread starts: the host asks DeviceEnded from then on, before Start runs.
    void ForgetDeviceEnd() { deviceEnded_.store(false); }

    // Assembles one packet from `device`. `cancel` stops the reading: it ends every wait, and once
    // set the assembly delivers nothing and keeps what it read for TakeHeld.
    Outcome Assemble(CIoHolder& device, platform::Event& cancel, IPacketSink& sink);
    // Once the reading has stopped: reads what the system held for the device then, without
    // waiting, and delivers it with the bytes still held as packets. Bytes left over that make no
    // whole packet (a line without its delimiter, say) are dropped: the stop cut them short. A
    // device that ended, or a read that failed, ends the packet as in Assemble. `stopped` ends it
    // early (listen mode stops meanwhile).
    void TakeHeld(CIoHolder& device, IPacketSink& sink, const std::function<bool()>& stopped);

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
    // TakeHeld's read: what is left of the held bytes, without a wait; true when bytes arrived.
    bool ReadHeld(CIoHolder& device, Assembly& assembly);
    // The assembly's bytes stay for the next one.
    void Keep(const Assembly& assembly);
    // Taking what was held, the bytes left make no packet the sender finished.
    bool CutByTheStop(const Assembly& assembly) const;
    // Nothing is carried over to the next assembly.
    void Forget();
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
    // The kept bytes are the last the device gave before its end.
    bool keptDeviceEnd_ = false;
    // While TakeHeld runs: the bytes the system still holds of what it held when it began.
    std::optional<size_t> heldLeft_;
    std::atomic<bool> deviceEnded_{false};
};
