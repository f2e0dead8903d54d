/*
 * Maps a holder type code to its device class through a table with one maker function per code, so
 * creating a device is a bounds check and one indexed call.
 */
#include "connector/io/DeviceFactory.h"

#include "connector/io/BTHClientIO.h"
#include "connector/io/COMIO.h"
#include "connector/io/FileIO.h"
#include "connector/io/IoHolder.h"
#include "connector/io/LPTIO.h"
#include "connector/io/NULLIO.h"
#include "connector/io/TCPClientIO.h"
#include "connector/io/TCPServerIO.h"

#include <array>
#include <new>

namespace {

using DeviceMaker = std::unique_ptr<CBaseIO> (*)();

// Each instantiation is a plain function pointer that builds a closed device of one class.
template <class Device>
std::unique_ptr<CBaseIO> Make() {
    return std::make_unique<Device>();
}

// Indexed by holder type code.
constexpr std::array<DeviceMaker, 7> kDeviceMakers{
    &Make<CNULLIO>,      // eHolderNULL
    &Make<CFileIO>,      // eHolderFile
    &Make<CCOMIO>,       // eHolderCOM
    &Make<CLPTIO>,       // eHolderLPT
    &Make<CTCPClientIO>, // eHolderTCPClient
    &Make<CTCPServerIO>, // eHolderTCPServer
    &Make<CBTHClientIO>, // eHolderBTHClient
};

} // namespace

std::unique_ptr<CBaseIO> CreateDevice(int32_t type, HRESULT& result) {
    // Codes outside the table are rejected before indexing: 7 or -1 give E_INVALIDARG and no
    // device.
    if (type < 0 || static_cast<size_t>(type) >= kDeviceMakers.size()) {
        result = E_INVALIDARG;
        return nullptr;
    }
    try {
        std::unique_ptr<CBaseIO> device = kDeviceMakers[static_cast<size_t>(type)]();
        result = S_OK;
        return device;
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
        return nullptr;
    }
}
