/*
 * Keeps the library a plug-in binds and the state of its one load attempt. LoadModule opens a
 * library by name and records code 126 with the loader's text when that fails. FindSymbol then
 * resolves entry points from that library, or from the whole program when linked in, and records
 * code 127 for the first missing one. The atomic flags are written with release and read with
 * acquire, so a thread that sees SetLoadResult's outcome also sees what was done before it.
 */
#include "foundation/core/Plugin.h"

#include "platform/errors/WinError.h"

#include <dlfcn.h>
#include <string>

namespace plx {

CPlugin::CPlugin(bool linkedIn) : linkedIn_(linkedIn) {}

// A derived plug-in unloads in its own destructor, while its Load still runs; what is left here is
// the module itself, which its owner frees.
CPlugin::~CPlugin() = default;

int CPlugin::Load(bool, const char*) {
    // With nothing to bind, the base always reports failure.
    return -1;
}

int CPlugin::OnLoaded() {
    initialised_.store(true, std::memory_order_release);
    return 0;
}

void CPlugin::OnUnloading() {
    initialised_.store(false, std::memory_order_release);
}

bool CPlugin::IsLoaded() const {
    return linkedIn_ || module_.has_value();
}

void CPlugin::Unload() {
    CCritSectLock lock(&lock_);
    // Unbinding goes through the derived Load with load set to false, under the lock, so it cannot
    // overlap a load.
    Load(false, nullptr);
}

void CPlugin::FreeModule() {
    if (!linkedIn_) {
        module_.reset();
    }
}

int CPlugin::LoadModule(const char* name) {
    // The error is cleared first, so a load that works reports 0 even after an earlier failure.
    loadErrorCode_ = 0;
    loadErrorText_.Empty();
    if (linkedIn_) {
        return 0;
    }
    // The held module is freed before the new one opens, so a failed open leaves none and IsLoaded
    // turns false.
    module_.reset();
    moduleName_ = name;
    std::string loaderText;
    module_ = platform::SharedLibrary::Open(name, &loaderText);
    if (!module_) {
        loadErrorCode_ = static_cast<int32_t>(platform::ERROR_MOD_NOT_FOUND);
        loadErrorText_ = loaderText.c_str();
        return -1;
    }
    return 0;
}

void* CPlugin::FindSymbol(const char* name) {
    void* symbol = nullptr;
    if (linkedIn_) {
        symbol = dlsym(RTLD_DEFAULT, name);
    } else if (module_) {
        symbol = module_->Symbol(name);
    }
    // Only the first failure is kept: a module that did not load, or an earlier missing entry
    // point, keeps its code and text.
    if (symbol == nullptr && loadErrorCode_ == 0) {
        loadErrorCode_ = static_cast<int32_t>(platform::ERROR_PROC_NOT_FOUND);
        loadErrorText_.Format("%s: no entry point %s", linkedIn_ ? "program" : moduleName_.c_str(), name);
    }
    return symbol;
}

void CPlugin::SetLoadResult(bool available) {
    available_.store(available, std::memory_order_release);
    loadPending_.store(false, std::memory_order_release);
}

} // namespace plx
