/*
 * Hands out one fixed table naming each persisted property, its DISPID, the VARIANT type it is
 * stored as and its property page. The first eleven entries, IOType to DTRDSR, belong to the
 * connection page. The nine from NoOfBytes to Postfix belong to the transmission page, and IsOpen
 * comes last with no page. DTRDefault and RTSDefault are not in the table.
 */
#include "connector/control/PropertyMap.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"

#include <array>

namespace {

using namespace std::string_view_literals;

// The program's form template carries a stream in exactly this order, so it never changes.
// SendKeyStrokes is saved under "SendKeyStroke", as stored files have it.
constexpr std::array<PersistedProperty, 21> kPropertyMap{{
    {u"IOType"sv, VarnexDispId::IOType, VT_I4, &CLSID_PropConnection},
    {u"Device"sv, VarnexDispId::Device, VT_BSTR, &CLSID_PropConnection},
    {u"Baud"sv, VarnexDispId::Baud, VT_BSTR, &CLSID_PropConnection},
    {u"Data"sv, VarnexDispId::Data, VT_BSTR, &CLSID_PropConnection},
    {u"Stop"sv, VarnexDispId::Stop, VT_BSTR, &CLSID_PropConnection},
    {u"Parity"sv, VarnexDispId::Parity, VT_BSTR, &CLSID_PropConnection},
    {u"Host"sv, VarnexDispId::Host, VT_BSTR, &CLSID_PropConnection},
    {u"Service"sv, VarnexDispId::Service, VT_BSTR, &CLSID_PropConnection},
    {u"XOnXOff"sv, VarnexDispId::XOnXOff, VT_BOOL, &CLSID_PropConnection},
    {u"RTSCTS"sv, VarnexDispId::RTSCTS, VT_BOOL, &CLSID_PropConnection},
    {u"DTRDSR"sv, VarnexDispId::DTRDSR, VT_BOOL, &CLSID_PropConnection},
    {u"NoOfBytes"sv, VarnexDispId::NoOfBytes, VT_I4, &CLSID_PropTransmission},
    {u"Timeout"sv, VarnexDispId::Timeout, VT_I4, &CLSID_PropTransmission},
    {u"Timeout_Infinite"sv, VarnexDispId::Timeout_Infinite, VT_BOOL, &CLSID_PropTransmission},
    {u"Delimiter"sv, VarnexDispId::Delimiter, VT_BSTR, &CLSID_PropTransmission},
    {u"UseDelimiter"sv, VarnexDispId::UseDelimiter, VT_BOOL, &CLSID_PropTransmission},
    {u"IncludeDelimiter"sv, VarnexDispId::IncludeDelimiter, VT_BOOL, &CLSID_PropTransmission},
    {u"SendKeyStroke"sv, VarnexDispId::SendKeyStrokes, VT_BOOL, &CLSID_PropTransmission},
    {u"Prefix"sv, VarnexDispId::Prefix, VT_BSTR, &CLSID_PropTransmission},
    {u"Postfix"sv, VarnexDispId::Postfix, VT_BSTR, &CLSID_PropTransmission},
    {u"IsOpen"sv, VarnexDispId::IsOpen, VT_BOOL, nullptr},
}};

} // namespace

// The span views a static array, so it stays valid for the whole run and always gives the entries
// in stream order.
std::span<const PersistedProperty> PropertyMap() {
    return kPropertyMap;
}
