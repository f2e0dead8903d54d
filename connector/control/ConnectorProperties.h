#pragma once

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"

#include <array>
#include <cstdint>

// The stored properties behind IVarnex (all but IsOpen, which reflects the open flag): their
// defaults and how a put stores a value. The put protocol around it (veto, dirty mark,
// notification) belongs to the control; this class only keeps values.
class CConnectorProperties {
public:
    CConnectorProperties();

    // Back to the defaults of a new control.
    void SetDefaults();

    // A copy of the value, as a VARIANT of the property's type (a null text stays null).
    // DISP_E_MEMBERNOTFOUND for a DISPID that is not a stored property.
    HRESULT Get(DISPID dispid, VARIANT* value) const;

    // True when a put of this value must do nothing at all: the property takes the shortcut for
    // its current value (IOType). The value must have the property's type.
    bool IsUnchangedPut(DISPID dispid, const VARIANT& value) const;

    // Stores a copy of the value (of the property's type) by the property's rule.
    // DISP_E_MEMBERNOTFOUND for a DISPID that is not a stored property, DISP_E_TYPEMISMATCH for a
    // value of another type.
    HRESULT Put(DISPID dispid, const VARIANT& value);

    // Typed reads for the control's operations (DISPIDs of the matching type only).
    LONG Number(DISPID dispid) const;
    // A flag counts as set only when it holds exactly VARIANT_TRUE (-1).
    bool Flag(DISPID dispid) const;
    // The stored text, owned by this object (may be null).
    BSTR Text(DISPID dispid) const;
    // The time-out of listen mode as magnitude and sign.
    uint32_t TimeoutMagnitude() const;
    bool TimeoutIsNegative() const;

private:
    static constexpr size_t kCount = 22;

    const VARIANT& Slot(DISPID dispid, VARTYPE type) const;

    std::array<ComVariant, kCount> values_;
};
