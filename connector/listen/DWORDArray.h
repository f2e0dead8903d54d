#pragma once

#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A counted array of 32-bit state codes, as the state queue carries them and the control hands
// them to its host. Copies are deep.
class CDWORDArray {
public:
    // The codes of `values` (none when count is 0 or less).
    HRESULT Init(const uint32_t* values, int32_t count);
    HRESULT RemoveAll();
    HRESULT Assign(const uint32_t* values, int32_t count);
    // The array's own codes, not a copy: valid until the array changes.
    HRESULT GetData(const uint32_t** values, int32_t* count) const;
    int32_t Count() const { return static_cast<int32_t>(codes_.size()); }

    // A new one-dimensional SAFEARRAY of VT_I4 with lower bound 0 in `value` (VT_ARRAY | VT_I4),
    // which the caller owns; E_OUTOFMEMORY leaves `value` untouched.
    HRESULT ToVariant(VARIANT* value) const;
    // Replaces the codes by those of a caller's state array (StateArrayVariant.h), which stays the
    // caller's and unchanged. A failure leaves the array empty.
    HRESULT FromVariant(const VARIANT* value);

private:
    std::vector<uint32_t> codes_;
};

// What a queued state array costs in memory: the object in the queue and its codes' block.
inline size_t QueuedBytes(const CDWORDArray& states) {
    constexpr size_t kAllocatorHeader = 8;
    constexpr size_t kAllocatorGrain = 16;
    const size_t block = static_cast<size_t>(states.Count()) * sizeof(uint32_t) + kAllocatorHeader;
    return sizeof(CDWORDArray) + (block + kAllocatorGrain - 1) / kAllocatorGrain * kAllocatorGrain;
}
