#pragma once

#include "platform/com/ControlInterfaces.h"

#include <optional>
#include <span>
#include <string_view>

// What the control offers property browsers (IPerPropertyBrowsing): value lists for IOType,
// Device, Baud, Data, Stop and Parity, and display names for IOType and Parity. The Device list
// depends on the current IOType.

// The list of a property: S_OK with the texts and their cookies (allocated with CoTaskMemAlloc
// for the caller), S_FALSE with empty arrays when the property has no list.
HRESULT GetPredefinedStrings(DISPID dispid, LONG ioType, CALPOLESTR* strings, CADWORD* cookies);

// The value a cookie of the list stands for. E_NOTIMPL for a property without list,
// E_INVALIDARG for a cookie outside it.
HRESULT GetPredefinedValue(DISPID dispid, LONG ioType, DWORD cookie, VARIANT* value);

// The texts of a property's list in their order (the Device list for that IOType); empty when the
// property has no list.
std::span<const std::u16string_view> BrowsingTexts(DISPID dispid, LONG ioType);

// The parity letters "N", "E", "O", "M", "S", in the order of the Parity list's names.
std::span<const std::u16string_view> ParityLetters();

// "None", "NULL", "File", "Serial", "Parallel", "TCP", "Bluetooth"; nothing outside 0 to 6.
std::optional<std::u16string_view> DeviceTypeDisplayName(LONG ioType);

// "None", "Even", "Odd", "Mark", "Space" for the letters N, E, O, M, S (case-sensitive).
std::optional<std::u16string_view> ParityDisplayName(std::u16string_view letter);

// Properties whose value a browser shows as it is (GetDisplayString answers S_FALSE).
bool ShowsValueAsItIs(DISPID dispid);
