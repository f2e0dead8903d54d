#pragma once

#include "connector/listen/BasicThread.h"
#include "connector/listen/DWORDArray.h"
#include "connector/listen/PacketAssembler.h"
#include "connector/listen/PacketQueue.h"
#include "connector/listen/PacketText.h"
#include "connector/listen/Queue.h"
#include "connector/listen/ReceiveSettings.h"
#include "platform/com/ComBstr.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

class CIoHolder;

// The receive thread of listen mode, the one producer of the three queues: waits for the device
// (the terminate event cancels the wait), cuts what arrives into packets (CPacketAssembler) and
// queues them as text (while the host is so far behind that the data queue is full, the device
// is not read), queues the line states the device reports and the error that ends the reading. A
// read error ends the thread; a device that is closed or whose peer left is waited on without
// data until listen mode stops.
class CReceiveThread final : public CBasicThread, private IPacketSink {
public:
    CReceiveThread(CTerminator& terminator, CIoHolder& device, CPacketQueue& data, CQueue<HRESULT>& errors,
                   CQueue<CDWORDArray>& states)
        : CBasicThread(terminator), device_(device), data_(data), errors_(errors), states_(states) {}

    // The settings of the next start (host thread, before the thread starts).
    void SetSettings(ReceiveSettings settings);

    // True while the running thread types its packets (SendKeyStrokes of its own start).
    bool TypesKeys() const { return typesKeys_.load() && IsRunning(); }

    // True once everything the device gave before its end (closed, peer gone, or a read error that
    // ended the thread) has been queued.
    bool DeviceEnded() const { return assembler_.DeviceEnded() || !IsRunning(); }

    // Turns one packet into text (escapes, keystrokes, prefix and postfix, code page) and queues it,
    // waiting while the data queue is full; a stop drops it.
    void WriteToQueue(std::span<const uint8_t> bytes);

protected:
    HRESULT PreCommand() override;
    void Command() override;

private:
    void OnPacket(std::span<const uint8_t> packet) override { WriteToQueue(packet); }
    HRESULT OnStates(std::span<const uint32_t> states) override;
    void OnError(HRESULT error) override { errors_.Push(error); }

    CIoHolder& device_;
    CPacketQueue& data_;
    CQueue<HRESULT>& errors_;
    CQueue<CDWORDArray>& states_;
    ReceiveSettings settings_; // host thread, before the start
    std::atomic<bool> typesKeys_{false};
    ReceiveSettings active_;          // the receive thread's copy
    std::optional<CPacketText> text_; // receive thread
    CPacketAssembler assembler_;
};
