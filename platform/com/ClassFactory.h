#pragma once

#include "platform/com/Unknown.h"

// The class object a component library hands out per class id (DllGetClassObject).
struct IClassFactory : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr const IID& IID_IClassFactory = IClassFactory::kIid;
