// A small component library, built like the connector: only the four Dll* entry points are exported,
// it registers itself, and it serves the proxy factory of its marshalled interface.
#include "tests/platform/com/component/TestComponent.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ComponentExports.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Marshal.h"
#include "platform/com/SafeArray.h"
#include "platform/system/ModulePath.h"

#include <unistd.h>

namespace {

// The kernel thread id, narrowed to ULONG to fit the out parameter of ThreadId.
ULONG CurrentThreadId() {
    return static_cast<ULONG>(gettid());
}

// Reads the bounds of dimension 1 and adds every element. The element starts as a VT_I4 zero, so a
// plain LONG array is read straight into lVal, while a VT_VARIANT array copies each whole variant
// in. For example, bounds 1..3 holding 2, 3 and 4 give 9.
HRESULT SumOf(SAFEARRAY* array, LONG* total) {
    VARTYPE type = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(array, &type);
    LONG lower = 0;
    // Starting upper below lower keeps the loop from running if a bounds call fails.
    LONG upper = -1;
    if (SUCCEEDED(hr)) {
        hr = SafeArrayGetLBound(array, 1, &lower);
    }
    if (SUCCEEDED(hr)) {
        hr = SafeArrayGetUBound(array, 1, &upper);
    }
    // The loop stops at the first failing element read and returns that failure.
    for (LONG index = lower; SUCCEEDED(hr) && index <= upper; ++index) {
        ComVariant element = ComVariant::FromLong(0);
        hr = type == VT_VARIANT ? SafeArrayGetElement(array, &index, &element)
                                : SafeArrayGetElement(array, &index, &element.lVal);
        *total += element.lVal;
    }
    return hr;
}

class CTestTarget final
    : public ComObject<CTestTarget, ITestTarget, ITestLifetime, DispatchImpl<ITestAutomation, CTestTarget>> {
public:
    ~CTestTarget() override {
        // Notifies only when SetObserver stored an observer. The id is that of the thread running
        // the destructor.
        if (observer_) {
            observer_->OnDestroyed(CurrentThreadId());
        }
    }

    HRESULT Echo(BSTR text, BSTR* copy) override {
        *copy = SysAllocStringLen(text, SysStringLen(text));
        return S_OK;
    }
    HRESULT ThreadId(ULONG* id) override {
        *id = CurrentThreadId();
        return S_OK;
    }
    HRESULT CallBack(DWORD cookie, ULONG* calleeThread) override {
        ComPtr<ITestTarget> callee;
        // The global interface table hands back a pointer usable from this thread's apartment, so
        // the ThreadId call may run on another thread. A lookup failure is returned unchanged and
        // calleeThread is left unset.
        HRESULT hr = GetGlobalInterfaceTable()->GetInterfaceFromGlobal(cookie, ITestTarget::kIid,
                                                                       callee.ReceiveVoid());
        return FAILED(hr) ? hr : callee->ThreadId(calleeThread);
    }
    HRESULT Sum(VARIANT values, LONG* total) override {
        *total = 0;
        return values.vt == (VT_ARRAY | VT_I4) || values.vt == (VT_ARRAY | VT_VARIANT)
                   ? SumOf(values.parray, total)
                   : E_INVALIDARG;
    }
    HRESULT SetObserver(ITestObserver* observer) override {
        observer_ = ComPtr<ITestObserver>(observer);
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) override {
        *name = ComBstr::CopyOf(name_.Get()).Detach();
        return S_OK;
    }
    HRESULT put_Name(BSTR name) override {
        name_ = ComBstr::CopyOf(name);
        return S_OK;
    }
    HRESULT Add(LONG left, LONG right, LONG* sum) override {
        *sum = left + right;
        return S_OK;
    }

    static std::span<const DispatchMember> DispatchMembers();

private:
    ComPtr<ITestObserver> observer_;
    ComBstr name_;
};

using Members = DispatchBinder<CTestTarget>;
// The number is the DISPID. Name uses 1 twice, and the get and put entries are told apart by the
// dispatch flag.
constexpr DispatchMember kMembers[] = {
    Members::Bind<&CTestTarget::get_Name>(u"Name", 1, DISPATCH_PROPERTYGET),
    Members::Bind<&CTestTarget::put_Name>(u"Name", 1, DISPATCH_PROPERTYPUT),
    Members::Bind<&CTestTarget::Add>(u"Add", 2, DISPATCH_METHOD),
};

std::span<const DispatchMember> CTestTarget::DispatchMembers() {
    return kMembers;
}

// The proxy: deep-copies the arguments and runs each call on the object's thread.
class CTestTargetProxy final : public ComObject<CTestTargetProxy, ITestTarget> {
public:
    explicit CTestTargetProxy(IProxyChannel* channel) : channel_(channel) {}

    HRESULT Echo(BSTR text, BSTR* copy) override {
        // The copy and the out pointer live on this stack and the lambda captures them by
        // reference, so CallThroughChannel has to finish the call before returning.
        ComBstr argument = ComBstr::CopyOf(text);
        return CallThroughChannel<ITestTarget>(
            *channel_, [&](ITestTarget* target) { return target->Echo(argument.Get(), copy); });
    }
    HRESULT ThreadId(ULONG* id) override {
        return CallThroughChannel<ITestTarget>(*channel_,
                                               [&](ITestTarget* target) { return target->ThreadId(id); });
    }
    HRESULT CallBack(DWORD cookie, ULONG* calleeThread) override {
        return CallThroughChannel<ITestTarget>(
            *channel_, [&](ITestTarget* target) { return target->CallBack(cookie, calleeThread); });
    }
    HRESULT Sum(VARIANT values, LONG* total) override {
        // The variant is copied together with its array before the call crosses to the object's
        // thread.
        ComVariant argument = ComVariant::CopyOf(values);
        return CallThroughChannel<ITestTarget>(
            *channel_, [&](ITestTarget* target) { return target->Sum(argument, total); });
    }

private:
    ComPtr<IProxyChannel> channel_;
};

class CTestProxyFactory final : public ComObject<CTestProxyFactory, IProxyFactory> {
public:
    HRESULT CreateProxy(IProxyChannel* channel, REFIID riid, void** proxy) override {
        // The argument checks come first, and *proxy is cleared before the IID check, so every
        // failure leaves it null.
        if (channel == nullptr || proxy == nullptr) {
            return E_POINTER;
        }
        *proxy = nullptr;
        // The proxy implements only ITestTarget, so other interfaces are refused before any object
        // is made.
        if (riid != ITestTarget::kIid && riid != IID_IUnknown) {
            return E_NOINTERFACE;
        }
        return CTestTargetProxy::Create(channel)->QueryInterface(riid, proxy);
    }
};

constexpr CATID kCategories[] = {CATID_SafeForScripting, CATID_SafeForInitializing};
// The target is registered with the "Apartment" threading model and the listed categories. The
// proxy factory has no ProgIDs and uses "Both".
const InprocServerRegistration kTarget{CLSID_TestTarget, "ComTest Target", "ComTest.Target.1",
                                       "ComTest.Target", "Apartment",      kCategories};
const InprocServerRegistration kProxyFactory{CLSID_TestTargetProxyFactory, "ComTest Proxy Factory", "", "",
                                             "Both"};

} // namespace

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (clsid == CLSID_TestTarget) {
        return ComClassFactory<CTestTarget>::Create()->QueryInterface(riid, object);
    }
    if (clsid == CLSID_TestTargetProxyFactory) {
        return CTestProxyFactory::Create()->QueryInterface(riid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() {
    // Returns S_FALSE while any module lock is held.
    return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    // Taking this function's own address finds the file of the library that contains it, which is
    // the path the registry entries name.
    auto path = platform::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    if (!path) {
        return SELFREG_E_CLASS;
    }
    HRESULT hr = RegisterInprocServer(kTarget, *path);
    if (SUCCEEDED(hr)) {
        hr = RegisterInprocServer(kProxyFactory, *path);
    }
    // The proxy/stub entry for ITestTarget names the factory CLSID. Registration stops at the
    // first failing step.
    return SUCCEEDED(hr) ? RegisterProxyStub(ITestTarget::kIid, "ITestTarget", CLSID_TestTargetProxyFactory)
                         : hr;
}

HRESULT DllUnregisterServer() {
    // All three removals run even when an earlier one fails. The first failure in this order is
    // returned; otherwise the result of the interface removal is returned.
    HRESULT hr = UnregisterInprocServer(kTarget);
    HRESULT proxyResult = UnregisterInprocServer(kProxyFactory);
    HRESULT interfaceResult = UnregisterProxyStub(ITestTarget::kIid);
    return FAILED(hr) ? hr : FAILED(proxyResult) ? proxyResult : interfaceResult;
}
