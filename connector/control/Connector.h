#pragma once

#include "connector/control/ConnectorProperties.h"
#include "connector/control/IInternalConnector.h"
#include "connector/control/IVarnex.h"
#include "connector/control/InternalConnectorLink.h"
#include "connector/control/OnCloseRecord.h"
#include "connector/io/IoHolder.h"
#include "connector/listen/Listener.h"
#include "connector/trace/TraceCall.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/com/PersistInterfaces.h"
#include "platform/sync/CriticalSection.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>

// The connector control (coclass Varnex2): the object a host creates, configures through IVarnex
// and listens to through _IVarnexEvents. It answers the control interfaces that exist on Linux;
// in-place activation, views, data objects and quick activation have no counterpart here.
//
// Every property put runs the container's protocol: IPropertyNotifySink::OnRequestEdit on every
// sink (S_FALSE from one vetoes the put, which then returns S_FALSE), store, dirty mark,
// IPropertyNotifySink::OnChanged.
class CConnector final : public ComObject<CConnector, DispatchImpl<IVarnex, CConnector>, IInternalConnector,
                                          IConnectionPointContainer, IPersistStreamInit, IPersistPropertyBag,
                                          IOleObject, ISupportErrorInfo, ISpecifyPropertyPages, IObjectSafety,
                                          ICategorizeProperties, IPerPropertyBrowsing> {
public:
    CConnector();
    ~CConnector() override;
    void FinalRelease();

    // The IVarnex member table (names, DISPIDs, kinds, parameter types) that IDispatch works from.
    static std::span<const DispatchMember> DispatchMembers();

    // "vx" with the tick count in eight hexadecimal digits, " #" and the control's running number:
    // the instance name of a control whose container gives no display name.
    const std::u16string& DefaultInstanceName() const { return defaultInstanceName_; }

    // IVarnex
    HRESULT AboutBox() override;
    HRESULT get_Baud(BSTR* pVal) override;
    HRESULT put_Baud(BSTR newVal) override;
    HRESULT get_IOType(e_DeviceType* pVal) override;
    HRESULT put_IOType(e_DeviceType newVal) override;
    HRESULT get_Device(BSTR* pVal) override;
    HRESULT put_Device(BSTR newVal) override;
    HRESULT get_Data(BSTR* pVal) override;
    HRESULT put_Data(BSTR newVal) override;
    HRESULT get_Stop(BSTR* pVal) override;
    HRESULT put_Stop(BSTR newVal) override;
    HRESULT get_Parity(BSTR* pVal) override;
    HRESULT put_Parity(BSTR newVal) override;
    HRESULT get_Host(BSTR* pVal) override;
    HRESULT put_Host(BSTR newVal) override;
    HRESULT get_Service(BSTR* pVal) override;
    HRESULT put_Service(BSTR newVal) override;
    HRESULT get_XOnXOff(VARIANT_BOOL* pVal) override;
    HRESULT put_XOnXOff(VARIANT_BOOL newVal) override;
    HRESULT get_RTSCTS(VARIANT_BOOL* pVal) override;
    HRESULT put_RTSCTS(VARIANT_BOOL newVal) override;
    HRESULT get_DTRDSR(VARIANT_BOOL* pVal) override;
    HRESULT put_DTRDSR(VARIANT_BOOL newVal) override;
    HRESULT get_NoOfBytes(LONG* pVal) override;
    HRESULT put_NoOfBytes(LONG newVal) override;
    HRESULT get_Timeout(LONG* pVal) override;
    HRESULT put_Timeout(LONG newVal) override;
    HRESULT get_Timeout_Infinite(VARIANT_BOOL* pVal) override;
    HRESULT put_Timeout_Infinite(VARIANT_BOOL newVal) override;
    HRESULT get_Delimiter(BSTR* pVal) override;
    HRESULT put_Delimiter(BSTR newVal) override;
    HRESULT get_UseDelimiter(VARIANT_BOOL* pVal) override;
    HRESULT put_UseDelimiter(VARIANT_BOOL newVal) override;
    HRESULT get_IncludeDelimiter(VARIANT_BOOL* pVal) override;
    HRESULT put_IncludeDelimiter(VARIANT_BOOL newVal) override;
    HRESULT get_SendKeyStrokes(VARIANT_BOOL* pVal) override;
    HRESULT put_SendKeyStrokes(VARIANT_BOOL newVal) override;
    HRESULT get_IsOpen(VARIANT_BOOL* pVal) override;
    HRESULT put_IsOpen(VARIANT_BOOL newVal) override;
    HRESULT get_StateAsTxt(etag_VX_State eState, BSTR* pVal) override;
    HRESULT get_Prefix(BSTR* pVal) override;
    HRESULT put_Prefix(BSTR newVal) override;
    HRESULT get_Postfix(BSTR* pVal) override;
    HRESULT put_Postfix(BSTR newVal) override;
    HRESULT get_DTRDefault(VARIANT_BOOL* pVal) override;
    HRESULT put_DTRDefault(VARIANT_BOOL newVal) override;
    HRESULT get_RTSDefault(VARIANT_BOOL* pVal) override;
    HRESULT put_RTSDefault(VARIANT_BOOL newVal) override;
    HRESULT Open() override;
    HRESULT Read(LONG nBytesToRead, LONG nTimeOut, BSTR* bstrData) override;
    HRESULT Write(LONG nBytesToWrite, LONG nTimeOut, BSTR bstrData, LONG* nBytesWritten) override;
    HRESULT Close() override;
    HRESULT StartListen() override;
    HRESULT StopListen() override;
    HRESULT PropertyDialog() override;
    HRESULT TranslateErrorNo(LONG hr, BSTR* strDesc) override;
    HRESULT SetDebugLevel(LONG nLevel) override;
    HRESULT GetStates(VARIANT* pStates) override;
    HRESULT GetStateFromArray(LONG nIndex, VARIANT vStates, etag_VX_State* peState) override;
    HRESULT GetStateArraySize(VARIANT vStates, LONG* pnSize) override;
    HRESULT SetStates(VARIANT vStates) override;
    HRESULT SetSingleState(etag_VX_State eState) override;
    HRESULT GetNoOfBytesRead(LONG* nBytesLastRead) override;
    HRESULT ClearBuffer() override;
    HRESULT UseCodePage(UINT nCodePage) override;
    HRESULT EmulateKeys(BSTR bstrData, LONG bTransEsc, LONG nIntCharDelay, LONG* nKeysSent) override;
    HRESULT EscapeZeroBytes(VARIANT_BOOL bEscape) override;

    // IInternalConnector
    HRESULT DataReceived(BSTR Data) override;
    HRESULT OnClose() override;
    HRESULT OnError(LONG hr) override;
    HRESULT OnStatusChange(VARIANT vStates) override;
    HRESULT DataReceivedBatch(ULONG count, BSTR* packets) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    // IPersistStreamInit and IPersistPropertyBag
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) override;
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetHostNames(LPCOLESTR containerApplication, LPCOLESTR containerObject) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetUserType(DWORD form, LPOLESTR* name) override;
    HRESULT SetExtent(DWORD drawAspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD drawAspect, SIZEL* size) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pages) override;

    // IObjectSafety
    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;

    // ICategorizeProperties
    HRESULT MapPropertyToCategory(DISPID member, PROPCAT* category) override;
    HRESULT GetCategoryName(PROPCAT category, LCID locale, BSTR* name) override;

    // IPerPropertyBrowsing
    HRESULT GetDisplayString(DISPID member, BSTR* text) override;
    HRESULT MapPropertyToPage(DISPID member, CLSID* page) override;
    HRESULT GetPredefinedStrings(DISPID member, CALPOLESTR* strings, CADWORD* cookies) override;
    HRESULT GetPredefinedValue(DISPID member, DWORD cookie, VARIANT* value) override;

    // At the end of the process, on a thread of its own: closes the control as Close does, unless
    // the control's close is already under way. One under way on another thread is waited for, and
    // the device lock too, until `end`; one under way on the exiting thread (exit called by a
    // handler it delivered) never resumes and is left as it is. The device's close waits for its
    // peer or its line no longer than `end` either.
    HRESULT CloseAtProcessEnd(std::thread::id exitingThread, std::chrono::steady_clock::time_point end);

private:
    // Tests hand the control an opened device through it while Open is not built.
    friend class CConnectorTestAccess;
    // Tests report a device's close through it as a close watcher does.
    friend class CConnectorOperationsTestAccess;

    class CDeliveryScope;

    // Open, listen mode and event delivery (ConnectorOperations.cpp).
    HRESULT OpenLocked(const CTraceCall& call);
    std::u16string QueryInstanceName() const;
    void CloseDoubleInstance(const std::u16string& name);
    HRESULT OpenDevice(const CTraceCall& call);
    HRESULT RegisterOnClose(const CTraceCall& call);
    // `deliverHeld`: what the device holds reaches the host before listen mode stops; not while the
    // process ends, when nobody may run the deliveries, nor from the last Release, when no delivery
    // may reach the control any more.
    HRESULT CloseDevice(bool deliverHeld);
    // Close with the device lock held; the device's close waits up to `deviceTimeoutMs`.
    HRESULT CloseLocked(int32_t deviceTimeoutMs, bool deliverHeld);
    HRESULT StopListening(bool deliverHeld);
    HRESULT MarshalForDelivery(const char* failure, ComPtr<IStream>& stream);
    void EndDeliveryLink();
    static void OnCloseInit(void* record);
    static void OnCloseHandler(void* record);

    HRESULT GetText(DISPID dispid, BSTR* value) const;
    HRESULT GetFlag(DISPID dispid, VARIANT_BOOL* value) const;
    HRESULT PutProperty(DISPID dispid, const VARIANT& value);
    HRESULT PutText(DISPID dispid, BSTR value);
    HRESULT PutFlag(DISPID dispid, VARIANT_BOOL value);
    HRESULT PutNumber(DISPID dispid, LONG value);
    // False when a connected IPropertyNotifySink refuses the change.
    bool RequestEdit(DISPID dispid) const;
    void NotifyChanged(DISPID dispid) const;

    CConnectorProperties properties_;
    ConnectionPoint events_;
    ConnectionPoint propertyNotify_;
    ConnectionPointList connectionPoints_;
    ComPtr<IOleClientSite> clientSite_;

    std::u16string defaultInstanceName_;
    // The name under which Open registers the control.
    std::u16string instanceName_;
    std::atomic<bool> open_{false};
    // Whether the open device holds its sender back while it is not read (all but a serial line
    // without RTS/CTS or XON/XOFF handshake), as it was opened.
    bool holdsSenderBack_ = true;
    std::atomic<bool> escapeZeroBytes_{false};
    std::atomic<UINT> codePage_{0};
    // Set by every Read: the bytes the device gave, -1 before it gave any.
    std::atomic<LONG> bytesRead_{-1};

    // The device and the lock that serialises Open, Close, Read, Write, GetStates, SetStates,
    // SetSingleState and ClearBuffer on it.
    // Declared before the device, which may report a close through it until it is gone.
    std::shared_ptr<COnCloseRecord> onCloseRecord_ = std::make_shared<COnCloseRecord>();
    CIoHolder device_;
    platform::CriticalSection deviceLock_;
    // The thread inside Close, none outside; written under deviceLock_.
    std::atomic<std::thread::id> closingThread_{};
    // Listen mode: the listen lock serialises StartListen and StopListen; Close takes it (inside
    // StopListen) while it holds the device lock, never the other way round. deliveryDepth_ counts
    // the deliveries whose handlers run on the host's thread right now.
    CListener listener_{device_};
    platform::CriticalSection listenLock_;
    std::atomic<bool> listening_{false};
    // The delivery threads' way to the control in the current listen session.
    ComPtr<CInternalConnectorLink> deliveryLink_;
    int32_t deliveryDepth_ = 0;
    // A peer's close reported during a delivery, due once the outermost delivery has returned.
    bool closeAfterDelivery_ = false;
    bool dirty_ = false;
    DWORD safetyOptions_ = 0;
};
