/*
 * Keeps the control's stored properties as a constant table of rows (DISPID, type, default, put
 * rule) beside a values_ array that holds one slot per row at the same index. Every access finds
 * the row by a linear search on the DISPID and uses that index for the slot; an unknown DISPID
 * yields kProperties.size(). Get and Put are the checked paths, refusing unknown DISPIDs and, for
 * Put, values of another type. Number, Flag and Text are unchecked typed reads, guarded only by an
 * assert. The header's kCount and the 22 rows here must stay equal, since SetDefaults and Slot
 * index values_ by row.
 */
#include "connector/control/ConnectorProperties.h"

#include "connector/control/DeviceType.h"
#include "connector/control/VarnexDispIds.h"

#include <algorithm>
#include <cassert>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Says how Put treats a value whose type already matches; SkipWhenUnchanged changes nothing inside
// Put itself and is read only by IsUnchangedPut.
enum class PutRule {
    Store,
    SkipWhenUnchanged, // IOType: putting the current value does nothing at all
    ClampAtZero,       // NoOfBytes: a negative size means 0
};

// Only one of number and text is used per row, chosen by type; VT_BOOL rows keep VARIANT_TRUE or
// VARIANT_FALSE in number.
struct PropertyRow {
    DISPID dispid;
    VARTYPE type;
    LONG number;              // default of VT_I4 and VT_BOOL properties
    std::u16string_view text; // default of VT_BSTR properties
    PutRule rule;
};

// One row per stored property, in the order of IVarnex's property table.
constexpr std::array<PropertyRow, 22> kProperties{{
    {VarnexDispId::IOType, VT_I4, eCOM, {}, PutRule::SkipWhenUnchanged},
    {VarnexDispId::Device, VT_BSTR, 0, u"COM1"sv, PutRule::Store},
    {VarnexDispId::Baud, VT_BSTR, 0, u"9600"sv, PutRule::Store},
    {VarnexDispId::Data, VT_BSTR, 0, u"8"sv, PutRule::Store},
    {VarnexDispId::Stop, VT_BSTR, 0, u"1"sv, PutRule::Store},
    {VarnexDispId::Parity, VT_BSTR, 0, u"N"sv, PutRule::Store},
    {VarnexDispId::Host, VT_BSTR, 0, u""sv, PutRule::Store},
    {VarnexDispId::Service, VT_BSTR, 0, u""sv, PutRule::Store},
    {VarnexDispId::XOnXOff, VT_BOOL, VARIANT_FALSE, {}, PutRule::Store},
    {VarnexDispId::RTSCTS, VT_BOOL, VARIANT_FALSE, {}, PutRule::Store},
    {VarnexDispId::DTRDSR, VT_BOOL, VARIANT_FALSE, {}, PutRule::Store},
    {VarnexDispId::NoOfBytes, VT_I4, 100, {}, PutRule::ClampAtZero},
    // Kept as one signed number: its magnitude and sign are the time-out and the
    // last-delimiter switch of listen mode.
    {VarnexDispId::Timeout, VT_I4, 1000, {}, PutRule::Store},
    {VarnexDispId::Timeout_Infinite, VT_BOOL, VARIANT_TRUE, {}, PutRule::Store},
    {VarnexDispId::Delimiter, VT_BSTR, 0, u"\\x0d\\x0a"sv, PutRule::Store},
    {VarnexDispId::UseDelimiter, VT_BOOL, VARIANT_FALSE, {}, PutRule::Store},
    {VarnexDispId::IncludeDelimiter, VT_BOOL, VARIANT_FALSE, {}, PutRule::Store},
    {VarnexDispId::SendKeyStrokes, VT_BOOL, VARIANT_FALSE, {}, PutRule::Store},
    {VarnexDispId::Prefix, VT_BSTR, 0, u""sv, PutRule::Store},
    {VarnexDispId::Postfix, VT_BSTR, 0, u""sv, PutRule::Store},
    {VarnexDispId::DTRDefault, VT_BOOL, VARIANT_TRUE, {}, PutRule::Store},
    {VarnexDispId::RTSDefault, VT_BOOL, VARIANT_TRUE, {}, PutRule::Store},
}};

// The row index of a stored property, or kProperties.size().
size_t IndexOf(DISPID dispid) {
    // The iterator difference is the row index, and equals the table size when no row matches,
    // which callers compare against.
    return static_cast<size_t>(
        std::find_if(kProperties.begin(), kProperties.end(),
                     [dispid](const PropertyRow& row) { return row.dispid == dispid; }) -
        kProperties.begin());
}

// Makes a fresh variant on each call, so each slot gets its own BSTR rather than sharing one;
// every row that is not VT_BSTR or VT_BOOL is VT_I4 and takes the default branch.
ComVariant DefaultOf(const PropertyRow& row) {
    switch (row.type) {
    case VT_BSTR:
        return ComVariant::FromBstr(ComBstr(row.text).Detach());
    case VT_BOOL:
        return ComVariant::FromBool(row.number == VARIANT_TRUE);
    default:
        return ComVariant::FromLong(row.number);
    }
}

} // namespace

CConnectorProperties::CConnectorProperties() {
    SetDefaults();
}

void CConnectorProperties::SetDefaults() {
    // Row i and slot i belong to the same property, so this one loop resets every stored property.
    for (size_t i = 0; i < kProperties.size(); ++i) {
        values_[i] = DefaultOf(kProperties[i]);
    }
}

HRESULT CConnectorProperties::Get(DISPID dispid, VARIANT* value) const {
    const size_t index = IndexOf(dispid);
    if (index == kProperties.size()) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // VariantCopy clears the destination before copying, so `value` must already hold a valid
    // VARIANT, such as VT_EMPTY.
    return VariantCopy(value, &values_[index]);
}

bool CConnectorProperties::IsUnchangedPut(DISPID dispid, const VARIANT& value) const {
    const size_t index = IndexOf(dispid);
    // Example: with IOType holding eCOM (3), a VT_I4 put of 3 gives true and a put of 5 gives
    // false; every other property gives false, as only IOType has this rule.
    return index < kProperties.size() && kProperties[index].rule == PutRule::SkipWhenUnchanged &&
           value.vt == VT_I4 && values_[index].lVal == value.lVal;
}

HRESULT CConnectorProperties::Put(DISPID dispid, const VARIANT& value) {
    const size_t index = IndexOf(dispid);
    if (index == kProperties.size()) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const PropertyRow& row = kProperties[index];
    // No coercion is tried, so a VT_I2 for NoOfBytes or a number sent as a BSTR is refused.
    if (value.vt != row.type) {
        return DISP_E_TYPEMISMATCH;
    }
    if (row.rule == PutRule::ClampAtZero) {
        // Example: putting -5 in NoOfBytes stores 0, and putting 200 stores 200.
        values_[index] = ComVariant::FromLong(std::max<LONG>(value.lVal, 0));
        return S_OK;
    }
    values_[index] = ComVariant::CopyOf(value);
    return S_OK;
}

const VARIANT& CConnectorProperties::Slot(DISPID dispid, VARTYPE type) const {
    const size_t index = IndexOf(dispid);
    // This is the only check on the precondition: callers must pass a stored DISPID of the
    // matching type.
    assert(index < kProperties.size() && kProperties[index].type == type);
    (void)type;
    return values_[index];
}

LONG CConnectorProperties::Number(DISPID dispid) const {
    return Slot(dispid, VT_I4).lVal;
}

bool CConnectorProperties::Flag(DISPID dispid) const {
    return Slot(dispid, VT_BOOL).boolVal == VARIANT_TRUE;
}

BSTR CConnectorProperties::Text(DISPID dispid) const {
    return Slot(dispid, VT_BSTR).bstrVal;
}

uint32_t CConnectorProperties::TimeoutMagnitude() const {
    // Example: -1000 gives magnitude 1000 with TimeoutIsNegative true, and LONG_MIN gives
    // 2147483648.
    const LONG timeout = Number(VarnexDispId::Timeout);
    // Computed in unsigned arithmetic, so that the most negative time-out has a magnitude too.
    return timeout < 0 ? 0u - static_cast<uint32_t>(timeout) : static_cast<uint32_t>(timeout);
}

bool CConnectorProperties::TimeoutIsNegative() const {
    // Only the sign is tested, so 0 counts as not negative.
    return Number(VarnexDispId::Timeout) < 0;
}
