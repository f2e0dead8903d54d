#pragma once

#include <cstdint>

// The kind of device that IVarnex::Open creates (IVarnex::IOType); hosts see it as VT_I4.
enum e_DeviceType : int32_t {
    eNone = 0,
    eNULL = 1,
    eFILE = 2,
    eCOM = 3,
    eLPT = 4,
    eTCP = 5,
    eBTH = 6,
};
