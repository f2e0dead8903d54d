#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

#include <span>
#include <string_view>

// The persisted properties of the control, in the order of the stream and the property bag.
struct PersistedProperty {
    std::u16string_view key; // the property bag's name
    DISPID dispid;
    VARTYPE type;      // the type written to the stream
    const CLSID* page; // the property page that edits it, or null
};

std::span<const PersistedProperty> PropertyMap();

// The version written at the start of the stream; a stream of a higher version is refused.
inline constexpr uint32_t kPropertyStreamVersion = 0x900;
