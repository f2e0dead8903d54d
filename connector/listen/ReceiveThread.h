#pragma once

#include "connector/listen/BasicThread.h"
#include "connector/listen/DWORDArray.h"
#include "connector/listen/DroppedPackets.h"
#include "connector/listen/PacketAssembler.h"
#include "connector/listen/PacketQueue.h"
#include "connector/listen/PacketText.h"
#include "connector/listen/Queue.h"
#include "connector/listen/ReceiveSettings.h"
#include "platform/com/ComBstr.h"
#include "platform/sync/Event.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

class CIoHolder;

// The receive thread of listen mode, the one producer of the three queues: waits for the device
// (StopReading cancels the wait), cuts what arrives into packets (CPacketAssembler) and
// queues them as text, queues the line states the device reports and the error that ends the
// reading. While the host is so far behind that a queue is full, a line that holds its sender back
// is not read; on one that cannot, what does not fit is dropped, whole, counted and reported (an
// error event and the trace). A read error ends the thread; a device that is closed or whose peer
// left is waited on without data until listen mode stops.
class CReceiveThread final : public CBasicThread, private IPacketSink {
public:
    CReceiveThread(CTerminator& terminator, CIoHolder& device, CPacketQueue& data, CQueue<HRESULT>& errors,
                   CQueue<CDWORDArray>& states)
        : CBasicThread(terminator), device_(device), data_(data), errors_(errors), states_(states) {}

    // The settings of the next start (host thread, before the thread starts). The device's end met
    // in the last start is forgotten here: the host may ask DeviceEnded before the thread has run.
    void PrepareStart(ReceiveSettings settings);

    // Ends the reading (host thread; a stop of listen mode calls it first). With `takeHeld` the
    // thread then queues what the device holds, as packets, before it ends; the bytes of a packet
    // begun stay for that.
    void StopReading(bool takeHeld);

    // True while the running thread types its packets (SendKeyStrokes of its own start).
    bool TypesKeys() const { return typesKeys_.load() && IsRunning(); }

    // True once everything the device gave before its end (closed, peer gone, or a read error that
    // ended the thread) has been queued.
    bool DeviceEnded() const { return assembler_.DeviceEnded() || !IsRunning(); }

    // Turns one packet into text (escapes, keystrokes, prefix and postfix, code page) and queues it:
    // while the data queue is full it waits (a stop drops it), or drops it on a line that cannot
    // hold its sender back. A packet that cannot be made (no memory) is dropped, counted and
    // reported.
    void WriteToQueue(std::span<const uint8_t> bytes);

protected:
    HRESULT PreCommand() override;
    void Command() override;
    void PostCommand() override;

private:
    void OnPacket(std::span<const uint8_t> packet) override { WriteToQueue(packet); }
    void QueuePacket(std::span<const uint8_t> bytes);
    HRESULT OnStates(std::span<const uint32_t> states) override;
    void OnError(HRESULT error) override { errors_.Push(error); }
    // Queues by the line's kind: waits for room, or drops (counted) what does not fit.
    template <class Item>
    bool Queue(CQueue<Item>& queue, Item item);
    void Dropped(bool beginsSpell);

    CIoHolder& device_;
    CPacketQueue& data_;
    CQueue<HRESULT>& errors_;
    CQueue<CDWORDArray>& states_;
    ReceiveSettings settings_; // host thread, before the start
    std::atomic<bool> typesKeys_{false};
    ReceiveSettings active_;          // the receive thread's copy
    std::optional<CPacketText> text_; // receive thread
    CPacketAssembler assembler_;
    CDroppedPackets dropped_; // receive thread
    platform::Event stopReading_{platform::EventReset::Manual};
    std::atomic<bool> takeHeld_{false};
};
