#pragma once

#include "connector/listen/BasicThread.h"
#include "connector/listen/DWORDArray.h"
#include "connector/listen/Queue.h"
#include "platform/com/ComBstr.h"

#include <array>
#include <cstdint>
#include <span>

class CIoHolder;

// The receive thread of listen mode, the one producer of the three queues: waits for the device
// (the terminate event cancels the wait), reads what arrived and queues it as text, queues the line
// states the device reports and the error that ends the reading. A read error ends the thread; a
// device that is closed or whose peer left is waited on without data until listen mode stops.
//
// Every read is delivered as one packet here; cutting packets by delimiter, size and time-out
// belongs in Command and takes the bytes to WriteToQueue the same way.
class CReceiveThread final : public CBasicThread {
public:
    static constexpr int32_t kMaxPacketSize = 64000;
    static constexpr int32_t kStateCapacity = 10;

    CReceiveThread(CTerminator& terminator, CIoHolder& device, CQueue<ComBstr>& data, CQueue<HRESULT>& errors,
                   CQueue<CDWORDArray>& states)
        : CBasicThread(terminator), device_(device), data_(data), errors_(errors), states_(states) {}

    // The code page of the text of the next start (0: the ANSI code page).
    void SetCodePage(uint32_t codePage) { codePage_ = codePage; }

    // Turns one packet into text by the code page and queues it.
    void WriteToQueue(std::span<const uint8_t> bytes);

protected:
    HRESULT PreCommand() override;
    void Command() override;

private:
    // After a wait that ended without data and at once (device closed, peer gone), so that
    // waiting on such a device does not spin.
    void PauseWithoutData();

    CIoHolder& device_;
    CQueue<ComBstr>& data_;
    CQueue<HRESULT>& errors_;
    CQueue<CDWORDArray>& states_;
    uint32_t codePage_ = 0;
    uint32_t activeCodePage_ = 0;
    std::array<uint8_t, kMaxPacketSize> buffer_{};
};
