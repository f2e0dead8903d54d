#pragma once

#include "platform/com/ComPtr.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

// The lock count of the library this header is compiled into: live objects plus class-object locks.
// Component libraries are built with hidden visibility, so each one counts its own objects, and its
// DllCanUnloadNow answers S_OK only when this is 0.
inline std::atomic<int32_t>& ModuleLockCount() {
    static std::atomic<int32_t> count{0};
    return count;
}

// Reference counting and QueryInterface for a class that implements COM interfaces:
//
//     class CThing final : public ComObject<CThing, IThing, IConnectionPointContainer> { ... };
//     ComPtr<CThing> thing = CThing::Create(arguments...);
//
// QueryInterface answers IUnknown and every listed interface with the interfaces it extends (through
// each interface's `Base`). The count is atomic: references are taken and dropped on any thread. A
// class may define `HRESULT QueryOtherInterface(REFIID, void**)` for interfaces it answers in another
// way (sub-objects), and `void FinalRelease()`, which runs when the last reference goes, before the
// destructor, while the object is still whole.
template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
public:
    template <class... Args>
    static ComPtr<Derived> Create(Args&&... arguments) {
        ComPtr<Derived> object;
        object.Attach(new Derived(std::forward<Args>(arguments)...));
        return object;
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (riid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else {
            (FindInChain<Interfaces, Interfaces>(riid, object) || ...);
        }
        if (*object == nullptr) {
            if constexpr (requires(Derived & d) { d.QueryOtherInterface(riid, object); }) {
                return static_cast<Derived*>(this)->QueryOtherInterface(riid, object);
            }
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override {
        const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            if constexpr (requires(Derived & d) { d.FinalRelease(); }) {
                // Held at one while FinalRelease runs, so that references it takes and drops on
                // itself cannot destroy it twice.
                references_.store(1, std::memory_order_relaxed);
                static_cast<Derived*>(this)->FinalRelease();
            }
            delete static_cast<Derived*>(this);
        }
        return left;
    }

protected:
    ComObject() { ++ModuleLockCount(); }
    ~ComObject() override { --ModuleLockCount(); }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    // Whether riid names Implemented or one of the interfaces it extends; on a match the pointer is
    // the one to Implemented's part of this object.
    template <class Implemented, class Current>
    bool FindInChain(REFIID riid, void** object) {
        if (riid == Current::kIid) {
            *object = static_cast<Current*>(static_cast<Implemented*>(this));
            return true;
        }
        if constexpr (!std::is_same_v<typename Current::Base, IUnknown>) {
            return FindInChain<Implemented, typename Current::Base>(riid, object);
        }
        return false;
    }

    std::atomic<ULONG> references_{1};
};
