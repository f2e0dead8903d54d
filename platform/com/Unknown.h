#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

// Interfaces are abstract classes with COM's method names. Each carries its interface id as `kIid`
// and names the interface it extends as `Base`, so that ComObject can answer QueryInterface for a
// whole chain (asking a dual interface for IDispatch finds it).
struct IUnknown {
    static constexpr IID kIid{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::kIid;
