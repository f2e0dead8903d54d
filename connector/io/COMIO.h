#pragma once

#include "connector/io/BaseIO.h"
#include "connector/io/SerialPortOps.h"
#include "connector/io/SerialSettings.h"
#include "connector/io/SerialTermios.h"
#include "platform/files/UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Deadline;
}
class CTraceCall;

// A serial port (holder type code 2). Open takes the port's name (COMn, \\.\COMn or a path) and
// the serial settings string. The port is held exclusively; reads and writes follow the port's
// total time-outs (they run until the whole count is through or the time is up); WaitForData waits
// on the port and the cancel event in one poll and reports the line events seen meanwhile.
// A port that went away (unplugged, hung up) reports 0x80070005 from every transfer and wait.
// Close lets the output written before it leave at the line's settings, waiting for it within its
// time-out (as long as bytes keep leaving; the characters in the line's hardware get their time on
// the line and no more), and then puts back the line settings the port had before Open; output
// that could not leave by then (a line held back by flow control) is discarded, and Close reports
// the time-out.
class CCOMIO : public CBaseIO {
public:
    CCOMIO();
    // Tests put a fake in place of the modem lines a pseudo-terminal lacks.
    explicit CCOMIO(std::unique_ptr<CSerialPortOps> ops);
    ~CCOMIO() override;

    HRESULT Open(const char* device, int32_t timeoutMs, const char* extra) override;
    HRESULT Close(int32_t timeoutMs) override;
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs) override;
    HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs) override;
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount) override;
    HRESULT TranslateState(uint32_t events, uint32_t* states, int32_t* stateCount) override;
    HRESULT GetState(uint32_t* states, int32_t* stateCount) override;
    HRESULT SetState(const uint32_t* states, int32_t count) override;
    HRESULT ClearRXBuffer() override;
    HRESULT GetHeldInput(int32_t& count) override;

    // The line settings computed by the last Open, including what the line could not carry out.
    const SerialSettings& Settings() const { return settings_; }
    // The time-outs in use, which follow the last ReadSync and WriteSync for the object's life.
    int32_t ReadTimeoutInUse() const { return readTimeout_.load(); }
    int32_t WriteTimeoutInUse() const { return writeTimeout_.load(); }

private:
    HRESULT OpenPort(const char* device, const CTraceCall& call);
    HRESULT ConfigureLine(const char* settingsText, const CTraceCall& call);
    HRESULT ReadQueued(uint8_t* buffer, int32_t& count, const CTraceCall& call);
    HRESULT WaitForEvents(int32_t timeoutMs, platform::Event* cancel, uint32_t& events);
    HRESULT DrainOutput(int32_t timeoutMs, const CTraceCall& call);
    // The wait for the characters the line's hardware still holds once the driver's queue is empty.
    HRESULT DrainTransmitter(const platform::Deadline& deadline, const CTraceCall& call);
    // Discards the output that could not leave, and reports it.
    HRESULT DiscardOutput(const std::string& what, const CTraceCall& call);
    // How long the given number of characters take on the line as configured.
    std::chrono::milliseconds CharactersTime(int32_t characters) const;

    std::unique_ptr<CSerialPortOps> ops_;
    platform::UniqueFd port_;
    SerialSettings settings_;
    // The line's settings as Open found them.
    SerialSavedLine foundLine_{};
    // Read by the receive thread's ReadSync while the host's ReadSync may set it.
    std::atomic<int32_t> readTimeout_{10000};
    std::atomic<int32_t> writeTimeout_{10000};
    // Output was handed to the line since Open, so its hardware may still hold some.
    std::atomic<bool> wroteSinceOpen_{false};
    const uint32_t eventMask_;
};
