/*
 * Counts references with a plain integer. When Release returns 0 the object is already deleted, so
 * no member may be touched after that.
 */
#include "foundation/core/RefCounted.h"

namespace plx {

int32_t CRefCounted::AddRef() {
    return ++count_;
}

int32_t CRefCounted::Release() {
    const int32_t remaining = --count_;
    if (remaining == 0) {
        delete this;
    }
    return remaining;
}

int32_t CRefCounted::GetRefCount() const {
    return count_;
}

} // namespace plx
