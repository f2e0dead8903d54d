/*
 * Keeps two parallel vectors of page values, indexed like the page's property table: loaded_ as
 * last read from an object, and current_ as edited on the page. Load reads through IDispatch and
 * coerces each value to its kind's variant type. SetCurrent records edits, Edited and IsEdited
 * compare the two vectors, and Write puts one current value back. Every accessor finds its slot by
 * DISPID and throws std::logic_error for a DISPID not in the table.
 */
#include "connector/pages/PageValues.h"

#include "connector/control/DispatchProperty.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"

#include <algorithm>
#include <stdexcept>

namespace {

VARTYPE TypeOf(PageValueKind kind) {
    switch (kind) {
    case PageValueKind::Text:
        return VT_BSTR;
    case PageValueKind::Number:
        return VT_I4;
    case PageValueKind::Flag:
        return VT_BOOL;
    }
    return VT_EMPTY;
}

} // namespace

CPageValues::CPageValues(PageProperties properties)
    : properties_(properties), loaded_(properties.size()), current_(properties.size()) {
    for (size_t i = 0; i < properties_.size(); ++i) {
        if (properties_[i].kind == PageValueKind::Text) {
            // Variants default to LONG 0, so text slots are switched to empty strings; otherwise
            // CurrentText's std::get would throw before the first Load.
            loaded_[i] = current_[i] = std::u16string();
        }
    }
}

size_t CPageValues::IndexOf(DISPID dispid) const {
    const auto found =
        std::find_if(properties_.begin(), properties_.end(),
                     [dispid](const PageProperty& property) { return property.dispid == dispid; });
    if (found == properties_.end()) {
        throw std::logic_error("property not on this page");
    }
    return static_cast<size_t>(found - properties_.begin());
}

HRESULT CPageValues::Load(IDispatch& object, DISPID dispid) {
    for (size_t i = 0; i < properties_.size(); ++i) {
        // DISPID_UNKNOWN reloads every property and any other DISPID reloads only its row; a
        // DISPID not in the table reloads nothing and still returns S_OK.
        if (dispid != DISPID_UNKNOWN && properties_[i].dispid != dispid) {
            continue;
        }
        ComVariant value;
        HRESULT hr = GetDispatchProperty(object, properties_[i].dispid, &value);
        if (SUCCEEDED(hr)) {
            // Coercing in place accepts e.g. a number for a text property; a failing conversion
            // ends the load.
            hr = VariantChangeType(&value, &value, 0, TypeOf(properties_[i].kind));
        }
        if (FAILED(hr)) {
            // On failure, the rows before this one are already reloaded and the later ones are
            // untouched.
            return hr;
        }
        switch (properties_[i].kind) {
        case PageValueKind::Text:
            loaded_[i] = std::u16string(ComBstr::CopyOf(value.bstrVal).View());
            break;
        case PageValueKind::Number:
            loaded_[i] = value.lVal;
            break;
        case PageValueKind::Flag:
            // Any nonzero VARIANT_BOOL becomes -1, the same value a page stores for a checked box.
            loaded_[i] = value.boolVal != VARIANT_FALSE ? LONG{-1} : LONG{0};
            break;
        }
        // Loading overwrites any pending edit of this row, so it no longer counts as edited.
        current_[i] = loaded_[i];
    }
    return S_OK;
}

const PageValue& CPageValues::Current(DISPID dispid) const {
    return current_[IndexOf(dispid)];
}

const PageValue& CPageValues::Loaded(DISPID dispid) const {
    return loaded_[IndexOf(dispid)];
}

LONG CPageValues::CurrentNumber(DISPID dispid) const {
    return std::get<LONG>(Current(dispid));
}

const std::u16string& CPageValues::CurrentText(DISPID dispid) const {
    return std::get<std::u16string>(Current(dispid));
}

void CPageValues::SetCurrent(DISPID dispid, PageValue value) {
    current_[IndexOf(dispid)] = std::move(value);
}

bool CPageValues::IsEdited(DISPID dispid) const {
    const size_t i = IndexOf(dispid);
    return current_[i] != loaded_[i];
}

std::vector<DISPID> CPageValues::Edited() const {
    std::vector<DISPID> edited;
    for (size_t i = 0; i < properties_.size(); ++i) {
        if (current_[i] != loaded_[i]) {
            edited.push_back(properties_[i].dispid);
        }
    }
    return edited;
}

HRESULT CPageValues::Write(IDispatch& object, DISPID dispid) const {
    const size_t i = IndexOf(dispid);
    ComVariant value;
    switch (properties_[i].kind) {
    case PageValueKind::Text:
        value = ComVariant::FromBstr(ComBstr(std::get<std::u16string>(current_[i])).Detach());
        break;
    case PageValueKind::Number:
        value = ComVariant::FromLong(std::get<LONG>(current_[i]));
        break;
    case PageValueKind::Flag:
        value = ComVariant::FromBool(std::get<LONG>(current_[i]) != 0);
        break;
    }
    const HRESULT hr = PutDispatchProperty(object, dispid, value);
    // S_FALSE and every other code besides S_OK become E_FAIL.
    return hr == S_OK ? S_OK : E_FAIL;
}
