#include "connector/pages/VarnexUi.h"

#include "connector/trace/TraceLog.h"
#include "platform/errors/WinError.h"
#include "platform/system/ModulePath.h"
#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace {

constexpr const char* kUiLibraryName = "libvarnex2ui.so";

// An address inside libvarnex2.so, to find the folder it was loaded from.
const char kModuleAnchor = 0;

void TraceUiError(const char* text) {
    WriteTrace(text, -1, false, E_UNEXPECTED, eTraceError, 1);
}

// The library's table, or nullptr when it cannot be loaded.
const VarnexUiTable* LoadTable() {
    const std::optional<std::string> folder = platform::ModuleFolderOf(&kModuleAnchor);
    if (!folder) {
        return nullptr;
    }
    std::optional<platform::SharedLibrary> library = platform::SharedLibrary::Open(*folder + kUiLibraryName);
    if (!library) {
        return nullptr;
    }
    auto* entry = library->Function<VarnexUiEntryFunction>(kVarnexUiEntryName);
    if (entry == nullptr) {
        return nullptr;
    }
    // Kept for the life of the process, even when libvarnex2.so itself is unloaded: the toolkit it
    // brings in registers itself with the process and cannot be unloaded.
    if (dlopen((*folder + kUiLibraryName).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) == nullptr) {
        return nullptr;
    }
    return entry();
}

} // namespace

HRESULT LoadVarnexUi(const VarnexUiTable** table) {
    static std::mutex lock;
    static const VarnexUiTable* loaded = nullptr;
    {
        const std::lock_guard guard(lock);
        if (loaded == nullptr) {
            loaded = LoadTable();
        }
    }
    if (loaded == nullptr) {
        const HRESULT hr = platform::HRESULT_FROM_WIN32(platform::ERROR_MOD_NOT_FOUND);
        WriteTrace("LoadVarnexUi -- User interface library not found!", -1, false, hr, eTraceError, 1);
        return hr;
    }
    const HRESULT hr = loaded->start(&TraceUiError);
    if (FAILED(hr)) {
        WriteTrace("LoadVarnexUi -- User interface not available!", -1, false, hr, eTraceError, 1);
        return hr;
    }
    *table = loaded;
    return S_OK;
}
