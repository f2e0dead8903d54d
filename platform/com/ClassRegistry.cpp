#include "platform/com/ClassRegistry.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/registry/Registry.h"
#include "platform/system/SharedLibrary.h"

#include <map>
#include <mutex>
#include <optional>

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

// Component libraries loaded so far, by path. They stay loaded for the life of the process: objects
// and proxies of them may be held anywhere, and nothing would gain from unloading them.
class LoadedLibraries {
public:
    // The library's DllGetClassObject, loading the library the first time.
    HRESULT GetClassObjectOf(const std::string& path, GetClassObjectFunction* function) {
        std::scoped_lock guard(lock_);
        auto found = libraries_.find(path);
        if (found == libraries_.end()) {
            auto library = platform::SharedLibrary::Open(path);
            if (!library) {
                return CO_E_DLLNOTFOUND;
            }
            found = libraries_.emplace(path, std::move(*library)).first;
        }
        *function = found->second.Function<HRESULT(REFCLSID, REFIID, void**)>("DllGetClassObject");
        return *function == nullptr ? CO_E_ERRORINDLL : S_OK;
    }

private:
    std::mutex lock_; // guards libraries_
    std::map<std::string, platform::SharedLibrary> libraries_;
};

LoadedLibraries& Libraries() {
    // Never destroyed: objects, class objects and proxy factories of these libraries may still be
    // released by other static destructors at exit, so their code must stay mapped until the end.
    static LoadedLibraries& libraries = *new LoadedLibraries;
    return libraries;
}

// The ASCII text of a ProgID, or nothing for any other text.
std::optional<std::string> NarrowProgId(LPCOLESTR progId) {
    std::string narrow;
    for (; *progId != 0; ++progId) {
        if (*progId <= 0x20 || *progId > 0x7E || *progId == u'\\') {
            return std::nullopt;
        }
        narrow.push_back(static_cast<char>(*progId));
    }
    return narrow;
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER)) {
        return REGDB_E_CLASSNOTREG;
    }
    return ComBoundary([&] {
        auto path = platform::Registry().GetString(
            ClassesRootKey("CLSID\\" + GuidToString(clsid) + "\\InprocServer32"), "");
        if (!path) {
            return RegistryReadFailure(REGDB_E_CLASSNOTREG);
        }
        if (path->empty()) {
            return REGDB_E_CLASSNOTREG;
        }
        GetClassObjectFunction getClassObject = nullptr;
        HRESULT hr = Libraries().GetClassObjectOf(*path, &getClassObject);
        return FAILED(hr) ? hr : getClassObject(clsid, riid, object);
    });
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!CurrentThreadApartment()) {
        return CO_E_NOTINITIALIZED;
    }
    if (clsid == CLSID_StdGlobalInterfaceTable) {
        return outer != nullptr ? CLASS_E_NOAGGREGATION
                                : GetGlobalInterfaceTable()->QueryInterface(riid, object);
    }
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.ReceiveVoid());
    return FAILED(hr) ? hr : factory->CreateInstance(outer, riid, object);
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (progId == nullptr || clsid == nullptr) {
        return E_INVALIDARG;
    }
    *clsid = CLSID_NULL;
    return ComBoundary([&] {
        auto narrow = NarrowProgId(progId);
        if (!narrow || narrow->empty()) {
            return CO_E_CLASSSTRING;
        }
        auto text = platform::Registry().GetString(ClassesRootKey(*narrow + "\\CLSID"), "");
        if (!text) {
            return RegistryReadFailure(CO_E_CLASSSTRING);
        }
        auto parsed = GuidFromString(*text);
        if (!parsed) {
            return CO_E_CLASSSTRING;
        }
        *clsid = *parsed;
        return S_OK;
    });
}
