#pragma once

#include "connector/control/IVarnex.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPointInterfaces.h"

#include <vector>

// The controls a page edits, in the order the frame gave them, each with the cookie of the page's
// property-notification sink advised on it. Dropping them unadvises the sink first, so that no
// control keeps the page alive.
class CPageObjects {
public:
    CPageObjects() = default;
    CPageObjects(const CPageObjects&) = delete;
    CPageObjects& operator=(const CPageObjects&) = delete;
    ~CPageObjects() { Clear(); }

    // Takes IVarnex of every object and advises the sink on it. The first object without IVarnex
    // (or whose advise fails) ends the call with that error, holding nothing.
    HRESULT Set(ULONG count, IUnknown** objects, IPropertyNotifySink* sink);
    void Clear();

    const std::vector<ComPtr<IVarnex>>& Controls() const { return controls_; }
    bool Empty() const { return controls_.empty(); }

private:
    std::vector<ComPtr<IVarnex>> controls_;
    std::vector<DWORD> cookies_;
};
