#pragma once

#include <cstdint>

namespace plx {

// Intrusive reference counting for objects shared by handles of one thread.
class IRefCounted {
public:
    virtual ~IRefCounted() = default;
    virtual int32_t AddRef() = 0;
    // Deletes the object when the count reaches 0; returns the new count.
    virtual int32_t Release() = 0;
    virtual int32_t GetRefCount() const = 0;
};

// The count is a plain integer: a reference-counted object never crosses threads.
class CRefCounted : public IRefCounted {
public:
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetRefCount() const override;

protected:
    // The creator gives the starting count (the XML document starts at 1 for its first handle).
    explicit CRefCounted(int32_t initialCount = 0) : count_(initialCount) {}
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

private:
    int32_t count_;
};

} // namespace plx
