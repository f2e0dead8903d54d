#pragma once

#include "platform/com/ComBoundary.h"
#include "platform/com/ComObject.h"

// The class object a component library hands out per class id (DllGetClassObject).
struct IClassFactory : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr const IID& IID_IClassFactory = IClassFactory::kIid;

// The class object of an ordinary class T (a ComObject with a default constructor). Aggregation is
// not offered (CLASS_E_NOAGGREGATION). LockServer counts in ModuleLockCount. A constructor that
// throws (the process is out of descriptors, memory or threads) makes no object: its failure is
// CreateInstance's result.
template <class T>
class ComClassFactory final : public ComObject<ComClassFactory<T>, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        return ComBoundary([&] { return T::Create()->QueryInterface(riid, object); });
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock) {
            ++ModuleLockCount();
        } else {
            --ModuleLockCount();
        }
        return S_OK;
    }
};
