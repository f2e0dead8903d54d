#pragma once

#include "connector/control/VarnexClassIds.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"

#include <cstdint>

// What the acquisition view does with the control's events.
class IVarnexEventHandler {
public:
    // The packet as the connector escaped it, in the ANSI code page.
    virtual void OnConnectorData(const char* data) = 0;
    virtual void OnConnectorClose() = 0;
    virtual void OnConnectorError(int32_t code) = 0;

protected:
    ~IVarnexEventHandler() = default;
};

// The event interface under its interface id, as the control's connection point expects it.
struct IVarnexEventDispatch : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid = DIID__IVarnexEvents;
};

// The view's sink of _IVarnexEvents: OnData, OnClose and OnError go to the handler, OnStatusChange
// is not sunk. The events arrive on the thread that services the host's apartment (the
// user-interface thread). The handler is detached before it goes away; the sink may outlive it
// while the control still holds it.
class CVarnexEventSink final : public ComObject<CVarnexEventSink, IVarnexEventDispatch> {
public:
    explicit CVarnexEventSink(IVarnexEventHandler* handler) : handler_(handler) {}
    void Detach() { handler_ = nullptr; }

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

private:
    IVarnexEventHandler* handler_;
};
