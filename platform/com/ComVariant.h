#pragma once

#include "platform/com/Variant.h"

#include <utility>

// Owns one VARIANT and clears it on destruction. Copies are deep (VariantCopy).
class ComVariant : public VARIANT {
public:
    ComVariant() { VariantInit(this); }
    ComVariant(const ComVariant& other) : ComVariant() { VariantCopy(this, &other); }
    ComVariant(ComVariant&& other) noexcept : ComVariant() { std::swap<VARIANT>(*this, other); }
    ~ComVariant() { VariantClear(this); }

    ComVariant& operator=(ComVariant other) noexcept {
        std::swap<VARIANT>(*this, other);
        return *this;
    }

    // A deep copy of a variant the caller keeps.
    static ComVariant CopyOf(const VARIANT& value) {
        ComVariant copy;
        VariantCopy(&copy, &value);
        return copy;
    }
    static ComVariant FromLong(LONG value) {
        ComVariant variant;
        variant.vt = VT_I4;
        variant.lVal = value;
        return variant;
    }
    static ComVariant FromBool(bool value) {
        ComVariant variant;
        variant.vt = VT_BOOL;
        variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return variant;
    }
    // Takes over a BSTR the caller hands over.
    static ComVariant FromBstr(BSTR text) {
        ComVariant variant;
        variant.vt = VT_BSTR;
        variant.bstrVal = text;
        return variant;
    }

    // Hands the value to an out-parameter and leaves this one empty.
    void Detach(VARIANT* target) {
        VariantClear(target);
        *target = *this;
        VariantInit(this);
    }
};
static_assert(sizeof(ComVariant) == sizeof(VARIANT), "ComVariant arrays are passed as VARIANT arrays");
