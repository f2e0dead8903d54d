// The benchmark's component library: the target class and the proxy factory of IBenchTarget.
#include "bench/com/BenchComponent.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComponentExports.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/com/Marshal.h"
#include "platform/system/ModulePath.h"

namespace {

// Each Take adds the argument's length to characters_. SysStringLen counts UTF-16 units, not
// bytes, so the 64-byte text the benches send adds 32. A null BSTR has length 0.
class CBenchTarget final : public ComObject<CBenchTarget, IBenchTarget> {
public:
    HRESULT Take(BSTR data) override {
        characters_ += SysStringLen(data);
        return S_OK;
    }

private:
    uint64_t characters_ = 0;
};

class CBenchTargetProxy final : public ComObject<CBenchTargetProxy, IBenchTarget> {
public:
    explicit CBenchTargetProxy(IProxyChannel* channel) : channel_(channel) {}

    // The argument is copied into a ComBstr that lives until CallThroughChannel returns. The
    // lambda captures it by reference, so the copy must stay in this scope. The HRESULT is
    // whatever the channel call returns.
    HRESULT Take(BSTR data) override {
        ComBstr argument = ComBstr::CopyOf(data);
        return CallThroughChannel<IBenchTarget>(
            *channel_, [&](IBenchTarget* target) { return target->Take(argument.Get()); });
    }

private:
    ComPtr<IProxyChannel> channel_;
};

class CBenchProxyFactory final : public ComObject<CBenchProxyFactory, IProxyFactory> {
public:
    // Without a channel or an out pointer it returns E_POINTER. Otherwise it builds a proxy over
    // the channel and answers riid through QueryInterface, so an interface the proxy lacks fails
    // there.
    HRESULT CreateProxy(IProxyChannel* channel, REFIID riid, void** proxy) override {
        if (channel == nullptr || proxy == nullptr) {
            return E_POINTER;
        }
        return CBenchTargetProxy::Create(channel)->QueryInterface(riid, proxy);
    }
};

const InprocServerRegistration kTarget{CLSID_BenchTarget, "Bench Target", "", ""};
// Only the proxy factory passes a fifth value, "Both". The target keeps the registration's default
// for it.
const InprocServerRegistration kProxyFactory{CLSID_BenchProxyFactory, "Bench Proxy Factory", "", "", "Both"};

} // namespace

// *object is cleared first, so every failure leaves it null. The target is served through the
// generic class factory. The proxy-factory CLSID returns the CBenchProxyFactory object itself,
// queried for riid. Any other CLSID gives CLASS_E_CLASSNOTAVAILABLE.
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (clsid == CLSID_BenchTarget) {
        return ComClassFactory<CBenchTarget>::Create()->QueryInterface(riid, object);
    }
    if (clsid == CLSID_BenchProxyFactory) {
        return CBenchProxyFactory::Create()->QueryInterface(riid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The module may unload only while nothing holds a module lock.
HRESULT DllCanUnloadNow() {
    return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    // The module's own path is found from the address of this function. It is written as the
    // server path of both classes.
    auto path = platform::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    if (!path) {
        return SELFREG_E_CLASS;
    }
    // The three steps are chained: the target, then the proxy factory, then the interface's
    // proxy/stub entry pointing at the proxy factory. The first failure is returned and the later
    // steps are skipped.
    HRESULT hr = RegisterInprocServer(kTarget, *path);
    if (SUCCEEDED(hr)) {
        hr = RegisterInprocServer(kProxyFactory, *path);
    }
    return SUCCEEDED(hr) ? RegisterProxyStub(IBenchTarget::kIid, "IBenchTarget", CLSID_BenchProxyFactory)
                         : hr;
}

HRESULT DllUnregisterServer() {
    // All three removals run even when an earlier one fails. The first failure, in that order, is
    // returned.
    HRESULT hr = UnregisterInprocServer(kTarget);
    HRESULT proxyResult = UnregisterInprocServer(kProxyFactory);
    HRESULT interfaceResult = UnregisterProxyStub(IBenchTarget::kIid);
    return FAILED(hr) ? hr : FAILED(proxyResult) ? proxyResult : interfaceResult;
}
