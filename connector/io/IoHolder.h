#pragma once

#include "connector/io/BaseIO.h"

#include <cstdint>
#include <memory>

// Holder type codes of CIoHolder::CreateIO. They differ from the control's IOType values; the
// control maps one onto the other when it opens.
enum e_HolderType : int32_t {
    eHolderNULL = 0,      // CNULLIO, the test device
    eHolderFile = 1,      // CFileIO
    eHolderCOM = 2,       // CCOMIO, a serial port
    eHolderLPT = 3,       // CLPTIO, a parallel port
    eHolderTCPClient = 4, // CTCPClientIO
    eHolderTCPServer = 5, // CTCPServerIO (never requested by the control)
    eHolderBTHClient = 6, // CBTHClientIO
};

// The control's one device: creates the device of the requested kind and forwards every call
// to it. Without a device every forwarded call returns E_UNEXPECTED.
class CIoHolder {
public:
    CIoHolder() = default;
    ~CIoHolder() = default;
    CIoHolder(const CIoHolder&) = delete;
    CIoHolder& operator=(const CIoHolder&) = delete;

    // Deletes the current device (which closes it), then creates a closed one by holder type code.
    // E_INVALIDARG for an unknown code and E_OUTOFMEMORY when it cannot be created; either leaves
    // the holder without a device.
    HRESULT CreateIO(int32_t type);
    // Takes over a device made elsewhere, deleting the current one (tests hand in devices with
    // fakes for hardware that the test machines lack).
    void SetDevice(std::unique_ptr<CBaseIO> device) { device_ = std::move(device); }

    HRESULT Open(const char* device, int32_t timeoutMs, const char* extra);
    HRESULT Close(int32_t timeoutMs);
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t timeoutMs);
    HRESULT WriteSync(const uint8_t* bytes, int32_t& count, int32_t timeoutMs);
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount);
    HRESULT GetState(uint32_t* states, int32_t* stateCount);
    HRESULT SetState(const uint32_t* states, int32_t count);
    HRESULT ClearRXBuffer();
    HRESULT GetHeldInput(int32_t& count);
    HRESULT SetCallbacks(CBaseIO::Callback init, CBaseIO::Callback onClose, void* userData);

    bool HasDevice() const { return device_ != nullptr; }

private:
    std::unique_ptr<CBaseIO> device_;
};
