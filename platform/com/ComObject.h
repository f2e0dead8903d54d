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

    ULONG AddRef() override {
        return (references_.fetch_add(1, std::memory_order_relaxed) + 1) & ~kFinalReleasing;
    }

    ULONG Release() override {
        const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            if constexpr (requires(Derived & d) { d.FinalRelease(); }) {
                // Held at one while FinalRelease runs, so that references it takes and drops on
                // itself cannot destroy it twice; marked, so that TryAddRef refuses meanwhile.
                references_.store(kFinalReleasing | 1, std::memory_order_relaxed);
                static_cast<Derived*>(this)->FinalRelease();
            }
            delete static_cast<Derived*>(this);
        }
        return left & ~kFinalReleasing;
    }

    // A reference for one who knows the object without holding one (a table of live objects that
    // the object leaves in its final release): false, and no reference, once the last reference
    // has gone, also while FinalRelease runs, since the object is then on its way out.
    bool TryAddRef() {
        ULONG count = references_.load(std::memory_order_relaxed);
        do {
            if (count == 0 || (count & kFinalReleasing) != 0) {
                return false;
            }
        } while (!references_.compare_exchange_weak(count, count + 1, std::memory_order_acquire,
                                                    std::memory_order_relaxed));
        return true;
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

    static constexpr ULONG kFinalReleasing = ULONG{1} << 31;

    std::atomic<ULONG> references_{1};
};
