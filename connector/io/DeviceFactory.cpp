#include "connector/io/DeviceFactory.h"

#include "connector/io/COMIO.h"
#include "connector/io/FileIO.h"
#include "connector/io/IoHolder.h"
#include "connector/io/LPTIO.h"
#include "connector/io/NULLIO.h"

#include <array>
#include <new>

namespace {

using DeviceMaker = std::unique_ptr<CBaseIO> (*)();

template <class Device>
std::unique_ptr<CBaseIO> Make() {
    return std::make_unique<Device>();
}

// Indexed by holder type code; each device joins the table as it is built.
constexpr std::array<DeviceMaker, 7> kDeviceMakers{
    &Make<CNULLIO>, // eHolderNULL
    &Make<CFileIO>, // eHolderFile
    &Make<CCOMIO>,  // eHolderCOM
    &Make<CLPTIO>,  // eHolderLPT
    nullptr,        // eHolderTCPClient
    nullptr,        // eHolderTCPServer
    nullptr,        // eHolderBTHClient
};

} // namespace

std::unique_ptr<CBaseIO> CreateDevice(int32_t type, HRESULT& result) {
    if (type < 0 || static_cast<size_t>(type) >= kDeviceMakers.size()) {
        result = E_INVALIDARG;
        return nullptr;
    }
    const DeviceMaker make = kDeviceMakers[static_cast<size_t>(type)];
    if (make == nullptr) {
        result = E_NOTIMPL;
        return nullptr;
    }
    try {
        std::unique_ptr<CBaseIO> device = make();
        result = S_OK;
        return device;
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
        return nullptr;
    }
}
