#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// How the control's own worker threads reach the control: the delivery threads through
// marshalled proxies (made by the proxy/stub library), the close watcher of socket devices
// through the pointer it was handed. Not an automation interface.
struct IInternalConnector : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x08555192, 0x1CCE, 0x4052, {0x89, 0x0D, 0x13, 0x2D, 0xBE, 0x53, 0x0C, 0x9F}};

    virtual HRESULT DataReceived(BSTR Data) = 0;
    virtual HRESULT OnClose() = 0;
    virtual HRESULT OnError(LONG hr) = 0;
    virtual HRESULT OnStatusChange(VARIANT vStates) = 0;
    // Listen mode's packets queued so far, in the order received, in one call: the control raises
    // OnData for each, and stops at a stop of listen mode that a handler made. An internal addition
    // of the connector's own, so a busy line costs one cross-thread call per batch, not per packet.
    virtual HRESULT DataReceivedBatch(ULONG count, BSTR* packets) = 0;
};

inline constexpr const IID& IID_IInternalConnector = IInternalConnector::kIid;
