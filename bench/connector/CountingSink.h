/*
 * Provides a host-side event sink for the control's event interface. It counts the Invoke calls
 * whose dispatch id is OnData and stamps each with the steady clock. Other ids are acknowledged
 * with S_OK and ignored. It offers no type information and no name lookup, so it can only be
 * called by dispatch id.
 */
#pragma once

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"

#include <chrono>
#include <cstddef>

namespace bench_support {

struct IVarnexEventsSink : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid = DIID__IVarnexEvents;
};

// A host's event sink that counts OnData events and notes when the last one arrived.
class CCountingSink final : public ComObject<CCountingSink, IVarnexEventsSink> {
public:
    using Clock = std::chrono::steady_clock;

    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Arguments, flags and results are ignored. Only the dispatch id is examined.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (member == VarnexEventDispId::OnData) {
            ++received;
            lastArrival = Clock::now();
        }
        return S_OK;
    }

    // The benches read both fields directly after pumping. received is compared with a target
    // count, and lastArrival is subtracted from a start time.
    std::size_t received = 0;
    Clock::time_point lastArrival;
};

} // namespace bench_support
