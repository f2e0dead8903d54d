#pragma once

#include "foundation/core/CritSect.h"
#include "foundation/strings/AStr.h"
#include "platform/system/SharedLibrary.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace plx {

// A library bound at run time by name, so that the program starts without it. A derived class looks
// its entry points up in Load and decides when the one load attempt happens; the lock guards loading
// and unloading, and the flags may be read from any thread.
class CPlugin {
public:
    // linkedIn: the library's code is part of the program, so nothing is loaded or freed.
    explicit CPlugin(bool linkedIn);
    virtual ~CPlugin();
    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;

    // Binds (load) or unbinds the library: 0, or -1 when it cannot be bound. The base binds nothing.
    virtual int Load(bool load, const char* moduleName);
    virtual int OnLoaded();
    virtual void OnUnloading();

    bool IsLoaded() const;
    void Unload();

    // Why the last load failed: 126 when the library could not be loaded, 127 when an entry point is
    // missing, 0 after a load that worked; the text is the loader's explanation.
    int32_t GetLoadErrorCode() const { return loadErrorCode_; }
    const char* GetLoadErrorText() const { return loadErrorText_.c_str(); }

protected:
    // Frees the module unless linked in, and forgets it.
    void FreeModule();
    // Linked in gives 0; otherwise a held module is freed and the library is loaded by name: 0, or -1.
    int LoadModule(const char* name);
    // The exported symbol of the held module (of the program when linked in); null names the
    // missing entry point in the load error.
    void* FindSymbol(const char* name);

    CCritSect& GetLock() { return lock_; }
    bool IsInitialised() const { return initialised_.load(std::memory_order_acquire); }
    bool IsLoadPending() const { return loadPending_.load(std::memory_order_acquire); }
    bool IsAvailableResult() const { return available_.load(std::memory_order_acquire); }
    // Ends the one load attempt: no load is pending any more and available tells its outcome.
    void SetLoadResult(bool available);
    void SetLoadPending() { loadPending_.store(true, std::memory_order_release); }

private:
    std::optional<platform::SharedLibrary> module_;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> available_{false};
    std::atomic<bool> loadPending_{true};
    const bool linkedIn_;
    CCritSect lock_;
    int32_t loadErrorCode_ = 0;
    CAStr loadErrorText_;
    CAStr moduleName_;
};

} // namespace plx
