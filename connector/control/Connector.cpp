/*
 * Implements the connector control's property accessors, persistence, IOleObject, property-page,
 * safety and per-property browsing interfaces. Every property put funnels through PutProperty,
 * which skips unchanged values, asks the IPropertyNotifySink sinks, stores into properties_, marks
 * dirty_ and notifies. The dirty_ flag ties the puts to the persistence methods: successful loads
 * clear it, saves clear it only when asked, and IOleObject::Close saves through the client site
 * while it is set. The fallback property frame and GetPages both work from PropertyMap's page
 * CLSIDs. FinalRelease ends the control's life by closing its device and removing it from the
 * instance registry.
 */
#include "connector/control/Connector.h"

#include "connector/control/DispatchProperty.h"
#include "connector/control/ErrorText.h"
#include "connector/control/InstanceRegistry.h"
#include "connector/control/PropertyBrowsing.h"
#include "connector/control/PropertyCategories.h"
#include "connector/control/PropertyMap.h"
#include "connector/control/PropertyPersistence.h"
#include "connector/control/StateNames.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "connector/pages/VarnexAboutBox.h"
#include "connector/pages/VarnexUi.h"
#include "connector/trace/TraceBanners.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComBstr.h"
#include "platform/com/TaskMem.h"
#include "platform/system/TickCount.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace std::string_view_literals;

// The control is invisible at run time; containers still give it a fixed 32 x 32 pixel extent,
// in HIMETRIC at 96 pixels per inch (rounded as pixel-to-HIMETRIC conversions round).
constexpr LONG kExtentPixels = 32;
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;
// Adding half the divisor rounds to nearest instead of truncating: (2540 * 32 + 48) / 96 = 81328 /
// 96 = 847 after integer division, so the extent is 847 x 847 HIMETRIC.
constexpr LONG kExtentHimetric = (kHimetricPerInch * kExtentPixels + kPixelsPerInch / 2) / kPixelsPerInch;

// OLEMISC flags of the control: set client site first, invisible at run time, activate when
// visible, inside-out, cannot link inside, recompose on resize.
constexpr DWORD kMiscStatus = 132497;

// The only safety bits the control reports; SetInterfaceSafetyOptions refuses a mask that holds
// any other bit.
constexpr DWORD kSupportedSafety = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// Handed out by GetUserType and used as the title of the control's own property frame.
constexpr std::u16string_view kUserTypeName = u"Varnex2"sv;

// Default instance names count the controls of the process from 1.
std::atomic<int32_t> g_instanceNumber{0};

// With a tick count of 0x1a2b the first control gets "vx00001a2b #1"; the pre-increment starts
// numbering at 1 and the atomic keeps controls created at once on different threads apart. The
// longest text, 2 + 8 + 2 + 11 digits + NUL, fits the 32 bytes.
std::u16string ComposeDefaultInstanceName() {
    char name[32];
    std::snprintf(name, sizeof name, "vx%08x #%d", platform::GetTickCount(), ++g_instanceNumber);
    // Every character is ASCII, so widening each byte to char16_t gives the same text.
    return {name, name + std::char_traits<char>::length(name)};
}

} // namespace

// connectionPoints_ takes the addresses of events_ and propertyNotify_, which are declared before
// it and so are already constructed. The default name is composed here, so every instance uses up
// a running number even if its container later names it.
CConnector::CConnector()
    : events_(*this, DIID__IVarnexEvents), propertyNotify_(*this, IID_IPropertyNotifySink),
      connectionPoints_({&events_, &propertyNotify_}), defaultInstanceName_(ComposeDefaultInstanceName()) {
    TraceInstanceCreated();
}

CConnector::~CConnector() = default;

// Runs inside the host's last Release, which must not throw.
void CConnector::FinalRelease() {
    ComBoundary([this] {
        TraceInstanceClosing();
        // A host that drops an open control closes it: nothing else holds it open.
        CloseDevice(false);
        // Releases the host's site here, inside the last Release, instead of leaving it until the
        // members are destroyed.
        clientSite_ = nullptr;
        TraceInstanceReleased();
        return S_OK;
    });
    // Whatever its close did, the control is not left in the registry: the close at the end of
    // the process would find it freed.
    ComBoundary([this] {
        CInstanceRegistry::Instance().Remove(instanceName_, this);
        return S_OK;
    });
}

// --- property access ---

HRESULT CConnector::GetText(DISPID dispid, BSTR* value) const {
    // A null out-pointer gives E_POINTER; otherwise the caller receives a fresh BSTR that it owns
    // and must free.
    return ComBoundary([&] {
        if (value == nullptr) {
            return E_POINTER;
        }
        *value = ComBstr::CopyOf(properties_.Text(dispid)).Detach();
        return S_OK;
    });
}

HRESULT CConnector::GetFlag(DISPID dispid, VARIANT_BOOL* value) const {
    return ComBoundary([&] {
        if (value == nullptr) {
            return E_POINTER;
        }
        // The stored variant's boolVal is handed out as it is.
        ComVariant stored;
        properties_.Get(dispid, &stored);
        *value = stored.boolVal;
        return S_OK;
    });
}

// Stops at the first sink that answers S_FALSE, so later sinks are not asked; any other answer,
// failures included, counts as consent. With no sinks the edit is allowed.
bool CConnector::RequestEdit(DISPID dispid) const {
    for (const auto& sink : propertyNotify_.Sinks<IPropertyNotifySink>()) {
        if (sink->OnRequestEdit(dispid) == S_FALSE) {
            return false;
        }
    }
    return true;
}

void CConnector::NotifyChanged(DISPID dispid) const {
    // Every sink is told; what OnChanged returns is ignored.
    for (const auto& sink : propertyNotify_.Sinks<IPropertyNotifySink>()) {
        sink->OnChanged(dispid);
    }
}

HRESULT CConnector::PutProperty(DISPID dispid, const VARIANT& value) {
    return ComBoundary([&] {
        // An unchanged put returns S_OK without asking sinks, marking dirty or notifying, so
        // writing the same value twice leaves a clean control clean.
        if (properties_.IsUnchangedPut(dispid, value)) {
            return S_OK;
        }
        if (!RequestEdit(dispid)) {
            return S_FALSE;
        }
        // A refused or failed put leaves the stored value, dirty_ and the sinks untouched; dirty_
        // is set only after a successful store.
        const HRESULT hr = properties_.Put(dispid, value);
        if (FAILED(hr)) {
            return hr;
        }
        dirty_ = true;
        NotifyChanged(dispid);
        return S_OK;
    });
}

HRESULT CConnector::PutText(DISPID dispid, BSTR value) {
    // The caller's BSTR is only borrowed: the VARIANT is never cleared here, so the string stays
    // the caller's.
    VARIANT borrowed;
    VariantInit(&borrowed);
    borrowed.vt = VT_BSTR;
    borrowed.bstrVal = value;
    return PutProperty(dispid, borrowed);
}

HRESULT CConnector::PutFlag(DISPID dispid, VARIANT_BOOL value) {
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = value;
    return PutProperty(dispid, flag);
}

HRESULT CConnector::PutNumber(DISPID dispid, LONG value) {
    return PutProperty(dispid, ComVariant::FromLong(value));
}

// --- IVarnex properties ---

HRESULT CConnector::get_Baud(BSTR* pVal) {
    return GetText(VarnexDispId::Baud, pVal);
}
HRESULT CConnector::put_Baud(BSTR newVal) {
    return PutText(VarnexDispId::Baud, newVal);
}

// No ComBoundary and no range check: a stored number outside the enumeration is handed back cast
// as it is.
HRESULT CConnector::get_IOType(e_DeviceType* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    *pVal = static_cast<e_DeviceType>(properties_.Number(VarnexDispId::IOType));
    return S_OK;
}
HRESULT CConnector::put_IOType(e_DeviceType newVal) {
    return PutNumber(VarnexDispId::IOType, newVal);
}

HRESULT CConnector::get_Device(BSTR* pVal) {
    return GetText(VarnexDispId::Device, pVal);
}
HRESULT CConnector::put_Device(BSTR newVal) {
    return PutText(VarnexDispId::Device, newVal);
}

HRESULT CConnector::get_Data(BSTR* pVal) {
    return GetText(VarnexDispId::Data, pVal);
}
HRESULT CConnector::put_Data(BSTR newVal) {
    return PutText(VarnexDispId::Data, newVal);
}

HRESULT CConnector::get_Stop(BSTR* pVal) {
    return GetText(VarnexDispId::Stop, pVal);
}
HRESULT CConnector::put_Stop(BSTR newVal) {
    return PutText(VarnexDispId::Stop, newVal);
}

HRESULT CConnector::get_Parity(BSTR* pVal) {
    return GetText(VarnexDispId::Parity, pVal);
}
HRESULT CConnector::put_Parity(BSTR newVal) {
    return PutText(VarnexDispId::Parity, newVal);
}

HRESULT CConnector::get_Host(BSTR* pVal) {
    return GetText(VarnexDispId::Host, pVal);
}
HRESULT CConnector::put_Host(BSTR newVal) {
    return PutText(VarnexDispId::Host, newVal);
}

HRESULT CConnector::get_Service(BSTR* pVal) {
    return GetText(VarnexDispId::Service, pVal);
}
HRESULT CConnector::put_Service(BSTR newVal) {
    return PutText(VarnexDispId::Service, newVal);
}

HRESULT CConnector::get_XOnXOff(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::XOnXOff, pVal);
}
HRESULT CConnector::put_XOnXOff(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::XOnXOff, newVal);
}

HRESULT CConnector::get_RTSCTS(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::RTSCTS, pVal);
}
HRESULT CConnector::put_RTSCTS(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::RTSCTS, newVal);
}

HRESULT CConnector::get_DTRDSR(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::DTRDSR, pVal);
}
HRESULT CConnector::put_DTRDSR(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::DTRDSR, newVal);
}

HRESULT CConnector::get_NoOfBytes(LONG* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    *pVal = properties_.Number(VarnexDispId::NoOfBytes);
    return S_OK;
}
HRESULT CConnector::put_NoOfBytes(LONG newVal) {
    return PutNumber(VarnexDispId::NoOfBytes, newVal);
}

HRESULT CConnector::get_Timeout(LONG* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    *pVal = properties_.Number(VarnexDispId::Timeout);
    return S_OK;
}
HRESULT CConnector::put_Timeout(LONG newVal) {
    return PutNumber(VarnexDispId::Timeout, newVal);
}

HRESULT CConnector::get_Timeout_Infinite(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::Timeout_Infinite, pVal);
}
HRESULT CConnector::put_Timeout_Infinite(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::Timeout_Infinite, newVal);
}

HRESULT CConnector::get_Delimiter(BSTR* pVal) {
    return GetText(VarnexDispId::Delimiter, pVal);
}
HRESULT CConnector::put_Delimiter(BSTR newVal) {
    return PutText(VarnexDispId::Delimiter, newVal);
}

HRESULT CConnector::get_UseDelimiter(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::UseDelimiter, pVal);
}
HRESULT CConnector::put_UseDelimiter(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::UseDelimiter, newVal);
}

HRESULT CConnector::get_IncludeDelimiter(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::IncludeDelimiter, pVal);
}
HRESULT CConnector::put_IncludeDelimiter(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::IncludeDelimiter, newVal);
}

HRESULT CConnector::get_SendKeyStrokes(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::SendKeyStrokes, pVal);
}
HRESULT CConnector::put_SendKeyStrokes(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::SendKeyStrokes, newVal);
}

HRESULT CConnector::get_IsOpen(VARIANT_BOOL* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    *pVal = open_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
// The open state changes only through Open and Close.
HRESULT CConnector::put_IsOpen(VARIANT_BOOL) {
    // The value is dropped without asking sinks or marking dirty, and the call still succeeds.
    return S_OK;
}

HRESULT CConnector::get_StateAsTxt(etag_VX_State eState, BSTR* pVal) {
    return ComBoundary([&] {
        if (pVal == nullptr) {
            return E_POINTER;
        }
        *pVal = ComBstr(StateName(eState)).Detach();
        return S_OK;
    });
}

HRESULT CConnector::get_Prefix(BSTR* pVal) {
    return GetText(VarnexDispId::Prefix, pVal);
}
HRESULT CConnector::put_Prefix(BSTR newVal) {
    return PutText(VarnexDispId::Prefix, newVal);
}

HRESULT CConnector::get_Postfix(BSTR* pVal) {
    return GetText(VarnexDispId::Postfix, pVal);
}
HRESULT CConnector::put_Postfix(BSTR newVal) {
    return PutText(VarnexDispId::Postfix, newVal);
}

HRESULT CConnector::get_DTRDefault(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::DTRDefault, pVal);
}
HRESULT CConnector::put_DTRDefault(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::DTRDefault, newVal);
}

HRESULT CConnector::get_RTSDefault(VARIANT_BOOL* pVal) {
    return GetFlag(VarnexDispId::RTSDefault, pVal);
}
HRESULT CConnector::put_RTSDefault(VARIANT_BOOL newVal) {
    return PutFlag(VarnexDispId::RTSDefault, newVal);
}

// --- IVarnex methods ---

// Synchronous transfer and the line states are in ConnectorSyncIO.cpp, key emulation in
// ConnectorKeys.cpp, Open, Close, listen mode and the events in ConnectorOperations.cpp.
HRESULT CConnector::AboutBox() {
    return ComBoundary([&] { return ShowVarnexAboutBox(); });
}

// The container's own frame when it has one; otherwise the connector's frame for this control.
HRESULT CConnector::PropertyDialog() {
    return ComBoundary([&] {
        ComPtr<IOleControlSite> controlSite;
        // No site, no IOleControlSite, or a failed ShowPropertyFrame all fall through to the
        // control's own frame.
        if (clientSite_ &&
            SUCCEEDED(clientSite_->QueryInterface(IID_IOleControlSite, controlSite.ReceiveVoid()))) {
            const HRESULT hr = controlSite->ShowPropertyFrame();
            if (SUCCEEDED(hr)) {
                return hr;
            }
        }
        const VarnexUiTable* ui = nullptr;
        // A failure to load the UI table ends the call with its code before any pages are
        // collected.
        HRESULT hr = LoadVarnexUi(&ui);
        if (FAILED(hr)) {
            return hr;
        }
        CAUUID pages{0, nullptr};
        hr = GetPages(&pages);
        if (SUCCEEDED(hr)) {
            ComPtr<IUnknown> self;
            QueryInterface(IID_IUnknown, self.ReceiveVoid());
            hr = ui->showPropertyFrame(std::u16string(kUserTypeName), self.Get(), pages);
            // GetPages allocated the array with CoTaskMemAlloc; it is freed after the frame
            // returns, whatever the frame's result.
            CoTaskMemFree(pages.pElems);
        }
        return hr;
    });
}

HRESULT CConnector::TranslateErrorNo(LONG hr, BSTR* strDesc) {
    return ComBoundary([&] {
        if (strDesc == nullptr) {
            return E_POINTER;
        }
        *strDesc = ComBstr(ErrorText(hr)).Detach();
        return S_OK;
    });
}

HRESULT CConnector::SetDebugLevel(LONG nLevel) {
    return ComBoundary([&] {
        ChangeTraceLevel(nLevel);
        return S_OK;
    });
}

HRESULT CConnector::GetNoOfBytesRead(LONG* nBytesLastRead) {
    if (nBytesLastRead == nullptr) {
        return E_POINTER;
    }
    *nBytesLastRead = bytesRead_;
    return S_OK;
}

HRESULT CConnector::UseCodePage(UINT nCodePage) {
    // Stored as given, without any check; like EscapeZeroBytes it bypasses PutProperty, so no sink
    // is asked and dirty_ stays as it was.
    codePage_ = nCodePage;
    return S_OK;
}

HRESULT CConnector::EscapeZeroBytes(VARIANT_BOOL bEscape) {
    // Only VARIANT_TRUE (-1) turns escaping on; any other non-zero value, such as 1, leaves it
    // off.
    escapeZeroBytes_ = bEscape == VARIANT_TRUE;
    return S_OK;
}

// --- IConnectionPointContainer ---

HRESULT CConnector::EnumConnectionPoints(IEnumConnectionPoints** points) {
    return ComBoundary([&] { return connectionPoints_.Enumerate(points); });
}

HRESULT CConnector::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
    return connectionPoints_.Find(riid, point);
}

// --- persistence ---

HRESULT CConnector::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) {
        return E_POINTER;
    }
    *clsid = CLSID_Varnex2;
    return S_OK;
}

HRESULT CConnector::IsDirty() {
    // S_OK means dirty, S_FALSE clean, as IPersist callers read it.
    return dirty_ ? S_OK : S_FALSE;
}

HRESULT CConnector::Load(IStream* stream) {
    return ComBoundary([&] {
        if (stream == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = LoadPropertiesFromStream(*this, *stream);
        if (SUCCEEDED(hr)) {
            // Cleared only after a successful load, so the loaded values count as saved; a failed
            // load leaves the flag as it was.
            dirty_ = false;
        }
        return hr;
    });
}

HRESULT CConnector::Save(IStream* stream, BOOL clearDirty) {
    return ComBoundary([&] {
        if (stream == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = SavePropertiesToStream(*this, *stream);
        // With clearDirty FALSE the control stays dirty after writing, so a copy saved elsewhere
        // does not count as saving the control.
        if (SUCCEEDED(hr) && clearDirty) {
            dirty_ = false;
        }
        return hr;
    });
}

HRESULT CConnector::GetSizeMax(uint64_t*) {
    return E_NOTIMPL;
}

HRESULT CConnector::InitNew() {
    // Leaves the properties and dirty_ as they are; the values from construction serve as the new
    // control's values.
    return S_OK;
}

HRESULT CConnector::Load(IPropertyBag* bag, IErrorLog* errorLog) {
    return ComBoundary([&] {
        if (bag == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = LoadPropertiesFromBag(*this, *bag, errorLog);
        if (SUCCEEDED(hr)) {
            dirty_ = false;
        }
        return hr;
    });
}

// The save-all-properties argument is ignored; SavePropertiesToBag alone decides what is written.
HRESULT CConnector::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    return ComBoundary([&] {
        if (bag == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = SavePropertiesToBag(*this, *bag);
        if (SUCCEEDED(hr) && clearDirty) {
            dirty_ = false;
        }
        return hr;
    });
}

// --- IOleObject ---

HRESULT CConnector::SetClientSite(IOleClientSite* site) {
    // A null site clears the stored one; a new site replaces the previous.
    clientSite_ = ComPtr<IOleClientSite>(site);
    return S_OK;
}

HRESULT CConnector::GetClientSite(IOleClientSite** site) {
    return clientSite_.CopyTo(site);
}

HRESULT CConnector::SetHostNames(LPCOLESTR, LPCOLESTR) {
    return S_OK;
}

HRESULT CConnector::Close(DWORD saveOption) {
    return ComBoundary([&] {
        // Saves only when asked to save if dirty, while dirty, and with a site; SaveObject's
        // result is ignored and the call always succeeds. The device is not closed here: only
        // IVarnex Close and FinalRelease close it.
        if (saveOption == OLECLOSE_SAVEIFDIRTY && dirty_ && clientSite_) {
            clientSite_->SaveObject();
        }
        return S_OK;
    });
}

HRESULT CConnector::GetUserClassID(CLSID* clsid) {
    return GetClassID(clsid);
}

HRESULT CConnector::GetUserType(DWORD, LPOLESTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = CoTaskMemText(kUserTypeName);
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CConnector::SetExtent(DWORD, SIZEL* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    // Only the fixed 847 x 847 extent is accepted; any other size fails and nothing is stored, so
    // a container cannot resize the control.
    return size->cx == kExtentHimetric && size->cy == kExtentHimetric ? S_OK : E_FAIL;
}

HRESULT CConnector::GetExtent(DWORD, SIZEL* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    *size = {kExtentHimetric, kExtentHimetric};
    return S_OK;
}

HRESULT CConnector::GetMiscStatus(DWORD, DWORD* status) {
    if (status == nullptr) {
        return E_POINTER;
    }
    *status = kMiscStatus;
    return S_OK;
}

// --- ISupportErrorInfo, ISpecifyPropertyPages, IObjectSafety ---

HRESULT CConnector::InterfaceSupportsErrorInfo(REFIID riid) {
    // Rich error information is promised for IVarnex alone; every other interface gets S_FALSE.
    return riid == IID_IVarnex ? S_OK : S_FALSE;
}

HRESULT CConnector::GetPages(CAUUID* pages) {
    return ComBoundary([&] {
        if (pages == nullptr) {
            return E_POINTER;
        }
        *pages = {0, nullptr};
        std::vector<CLSID> order;
        // Collects each page CLSID once, in PropertyMap order, first appearance deciding the
        // place: entries with pages A, B, A give A, B. Properties without a page are skipped.
        for (const PersistedProperty& property : PropertyMap()) {
            if (property.page != nullptr &&
                std::find(order.begin(), order.end(), *property.page) == order.end()) {
                order.push_back(*property.page);
            }
        }
        auto* elements = static_cast<GUID*>(CoTaskMemAlloc(order.size() * sizeof(GUID)));
        if (elements == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::copy(order.begin(), order.end(), elements);
        *pages = {static_cast<ULONG>(order.size()), elements};
        return S_OK;
    });
}

HRESULT CConnector::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) {
    if (supported == nullptr || enabled == nullptr) {
        return E_POINTER;
    }
    ComPtr<IUnknown> probe;
    // The probe limits safety options to interfaces the control answers; for any other riid both
    // outputs are zeroed. All answered interfaces share the one safetyOptions_ value.
    if (FAILED(QueryInterface(riid, probe.ReceiveVoid()))) {
        *supported = 0;
        *enabled = 0;
        return E_NOINTERFACE;
    }
    *supported = kSupportedSafety;
    *enabled = safetyOptions_;
    return S_OK;
}

HRESULT CConnector::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) {
    ComPtr<IUnknown> probe;
    if (FAILED(QueryInterface(riid, probe.ReceiveVoid()))) {
        return E_NOINTERFACE;
    }
    if ((mask & ~kSupportedSafety) != 0) {
        return E_FAIL;
    }
    // Bits outside the mask keep their value: with both bits enabled, mask = UNTRUSTED_DATA and
    // enabled = 0 leaves only UNTRUSTED_CALLER set.
    safetyOptions_ = (safetyOptions_ & ~mask) | (enabled & mask);
    return S_OK;
}

// --- ICategorizeProperties ---

HRESULT CConnector::MapPropertyToCategory(DISPID member, PROPCAT* category) {
    // The :: qualifier reaches the free function of the same name; without it the call would
    // resolve to this member and recurse.
    return ComBoundary([&] { return ::MapPropertyToCategory(member, category); });
}

HRESULT CConnector::GetCategoryName(PROPCAT category, LCID, BSTR* name) {
    return ComBoundary([&] { return ::GetCategoryName(category, name); });
}

// --- IPerPropertyBrowsing ---

HRESULT CConnector::GetDisplayString(DISPID member, BSTR* text) {
    return ComBoundary([&] {
        if (text == nullptr) {
            return E_POINTER;
        }
        *text = nullptr;
        std::optional<std::u16string_view> name;
        if (member == VarnexDispId::IOType) {
            name = DeviceTypeDisplayName(properties_.Number(VarnexDispId::IOType));
        } else if (member == VarnexDispId::Parity) {
            name = ParityDisplayName(ComBstr::CopyOf(properties_.Text(VarnexDispId::Parity)).View());
        } else if (ShowsValueAsItIs(member)) {
            // S_FALSE tells the property browser to show the value itself.
            return S_FALSE;
        } else {
            // Any other property shows its value as text.
            ComVariant value;
            HRESULT hr = GetDispatchProperty(*this, member, &value);
            if (SUCCEEDED(hr)) {
                // Converts in place to text; a property whose value cannot become a BSTR returns
                // the conversion's failure.
                hr = VariantChangeType(&value, &value, 0, VT_BSTR);
            }
            if (SUCCEEDED(hr)) {
                *text = ComBstr::CopyOf(value.bstrVal).Detach();
            }
            return hr;
        }
        // A value without display name (an IOType outside the list, an unknown parity letter) is
        // shown as it is.
        if (!name) {
            return S_FALSE;
        }
        *text = ComBstr(*name).Detach();
        return S_OK;
    });
}

HRESULT CConnector::MapPropertyToPage(DISPID member, CLSID* page) {
    if (page == nullptr) {
        return E_POINTER;
    }
    // The first entry with this DISPID and a page wins; an entry for the DISPID without a page
    // does not stop the search. A property with no page yields CLSID_NULL and E_INVALIDARG.
    for (const PersistedProperty& property : PropertyMap()) {
        if (property.dispid == member && property.page != nullptr) {
            *page = *property.page;
            return S_OK;
        }
    }
    *page = CLSID_NULL;
    return E_INVALIDARG;
}

HRESULT CConnector::GetPredefinedStrings(DISPID member, CALPOLESTR* strings, CADWORD* cookies) {
    return ComBoundary([&] {
        // The lists depend on the current IOType, so strings, cookies and values are read against
        // the device type in effect at each call.
        return ::GetPredefinedStrings(member, properties_.Number(VarnexDispId::IOType), strings, cookies);
    });
}

HRESULT CConnector::GetPredefinedValue(DISPID member, DWORD cookie, VARIANT* value) {
    return ComBoundary([&] {
        return ::GetPredefinedValue(member, properties_.Number(VarnexDispId::IOType), cookie, value);
    });
}
