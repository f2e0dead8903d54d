/*
 * A fixed table assigns each categorized property to one of two categories. MapPropertyToCategory
 * searches that table for a DISPID, and GetCategoryName turns a category number into its fixed
 * English name.
 */
#include "connector/control/PropertyCategories.h"

#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComBstr.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

using namespace std::string_view_literals;

// This control's own category numbers; GetCategoryName recognizes only these two.
constexpr PROPCAT kConnection = 1;
constexpr PROPCAT kTransmission = 2;

// Holds the twenty persisted properties other than IsOpen, plus DTRDefault and RTSDefault, which
// the persisted map lacks; IsOpen has no category.
constexpr std::array<std::pair<DISPID, PROPCAT>, 22> kCategories{{
    {VarnexDispId::IOType, kConnection},
    {VarnexDispId::Device, kConnection},
    {VarnexDispId::Baud, kConnection},
    {VarnexDispId::Data, kConnection},
    {VarnexDispId::Stop, kConnection},
    {VarnexDispId::Parity, kConnection},
    {VarnexDispId::Host, kConnection},
    {VarnexDispId::Service, kConnection},
    {VarnexDispId::XOnXOff, kConnection},
    {VarnexDispId::RTSCTS, kConnection},
    {VarnexDispId::DTRDSR, kConnection},
    {VarnexDispId::DTRDefault, kConnection},
    {VarnexDispId::RTSDefault, kConnection},
    {VarnexDispId::NoOfBytes, kTransmission},
    {VarnexDispId::Timeout, kTransmission},
    {VarnexDispId::Timeout_Infinite, kTransmission},
    {VarnexDispId::Delimiter, kTransmission},
    {VarnexDispId::UseDelimiter, kTransmission},
    {VarnexDispId::IncludeDelimiter, kTransmission},
    {VarnexDispId::SendKeyStrokes, kTransmission},
    {VarnexDispId::Prefix, kTransmission},
    {VarnexDispId::Postfix, kTransmission},
}};

} // namespace

HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) {
    if (category == nullptr) {
        return E_POINTER;
    }
    // A linear scan in which the first match wins; a DISPID not listed leaves *category untouched
    // and gives E_FAIL.
    for (const auto& [member, group] : kCategories) {
        if (member == dispid) {
            *category = group;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT GetCategoryName(PROPCAT category, BSTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    switch (category) {
    case kConnection:
        *name = ComBstr(u"Connection"sv).Detach();
        return S_OK;
    case kTransmission:
        *name = ComBstr(u"Transmission"sv).Detach();
        return S_OK;
    default:
        return E_FAIL;
    }
}
