/*
 * Maps an interface id to its proxy factory by reading the registered proxy/stub class from the
 * registry on first use, then caches the created class object for the rest of the process.
 * FindProxyFactory owns one function-local cache. Lookups take the lock only around the map, so
 * the registry read and the class-object creation run unlocked.
 */
#include "platform/com/ProxyFactories.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/registry/Registry.h"

#include <mutex>
#include <unordered_map>

namespace {

class FactoryCache {
public:
    HRESULT Find(REFIID iid, IProxyFactory** factory) {
        {
            std::scoped_lock guard(lock_);
            auto found = factories_.find(iid);
            if (found != factories_.end()) {
                return found->second.CopyTo(factory);
            }
        }
        // Loading runs outside the lock, so a slow registry read or class creation does not hold
        // up lookups of other interfaces.
        ComPtr<IProxyFactory> loaded;
        HRESULT hr = Load(iid, &loaded);
        // A failed load is not cached, so the next call for the same interface reads the registry
        // again.
        if (FAILED(hr)) {
            return hr;
        }
        std::scoped_lock guard(lock_);
        // Two threads may load it at once; the first one kept is the one everybody uses.
        return factories_.emplace(iid, std::move(loaded)).first->second.CopyTo(factory);
    }

private:
    static HRESULT Load(REFIID iid, IProxyFactory** factory) {
        const std::string key = ClassesRootKey("Interface\\" + GuidToString(iid) + "\\ProxyStubClsid32");
        auto text = platform::Registry().GetString(key, "");
        // A missing value goes through RegistryReadFailure with REGDB_E_IIDNOTREG passed in, while
        // a value that is no GUID maps straight to REGDB_E_IIDNOTREG.
        if (!text) {
            return RegistryReadFailure(REGDB_E_IIDNOTREG);
        }
        auto clsid = GuidFromString(*text);
        if (!clsid) {
            return REGDB_E_IIDNOTREG;
        }
        return CoGetClassObject(*clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IProxyFactory,
                                reinterpret_cast<void**>(factory));
    }

    std::mutex lock_; // guards factories_
    std::unordered_map<IID, ComPtr<IProxyFactory>> factories_;
};

} // namespace

HRESULT FindProxyFactory(REFIID iid, IProxyFactory** factory) {
    static FactoryCache cache;
    return cache.Find(iid, factory);
}
