#pragma once

#include "platform/com/Unknown.h"

#include <type_traits>
#include <utility>

// Holds one reference on an interface and releases it on destruction.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adds a reference of its own; use Attach to take over the caller's.
    explicit ComPtr(T* pointer) : pointer_(pointer) {
        if (pointer_ != nullptr) {
            pointer_->AddRef();
        }
    }
    ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
    // From a holder of a class that implements T (ComPtr<IUnknown> from ComPtr<CThing>).
    template <class U>
    requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& other)
        : ComPtr(static_cast<T*>(other.Get())) {}
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ~ComPtr() { Release(); }

    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Release();
        return *this;
    }

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // The address to receive a new reference (an out-parameter); what was held is released first.
    T** operator&() {
        Release();
        return &pointer_;
    }
    // As operator&, typed for QueryInterface-style calls.
    void** ReceiveVoid() { return reinterpret_cast<void**>(&(*this)); }

    void Attach(T* pointer) {
        Release();
        pointer_ = pointer;
    }
    [[nodiscard]] T* Detach() { return std::exchange(pointer_, nullptr); }
    void Release() {
        if (T* old = std::exchange(pointer_, nullptr)) {
            old->Release();
        }
    }
    void Swap(ComPtr& other) noexcept { std::swap(pointer_, other.pointer_); }

    // Hands a new reference to an out-parameter.
    HRESULT CopyTo(T** target) const {
        if (target == nullptr) {
            return E_POINTER;
        }
        *target = pointer_;
        if (pointer_ != nullptr) {
            pointer_->AddRef();
        }
        return S_OK;
    }

    // Asks for U by its kIid: `object.QueryInterface(&other)` with `ComPtr<U> other`.
    template <class U>
    HRESULT QueryInterface(U** target) const {
        if (pointer_ == nullptr) {
            return E_POINTER;
        }
        return pointer_->QueryInterface(U::kIid, reinterpret_cast<void**>(target));
    }

private:
    T* pointer_ = nullptr;
};
