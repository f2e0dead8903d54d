/*
 * Serves the property browser's value lists and display names from fixed tables of texts. ListOf
 * picks a property's table and its first cookie, and GetPredefinedStrings copies that table into
 * arrays allocated for the caller. GetPredefinedValue maps a cookie back to its value. A cookie is
 * a table position offset by the first cookie, so the parallel-port list starts at cookie 4, which
 * is also its index in kPortNames. The Parity list shows names, but its values are the letters at
 * the same positions.
 */
#include "connector/control/PropertyBrowsing.h"

#include "connector/control/DeviceType.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComBstr.h"
#include "platform/com/TaskMem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace {

using namespace std::string_view_literals;

// A name's position is its IOType value: GetPredefinedValue returns the cookie as that value, and
// DeviceTypeDisplayName indexes by it.
constexpr std::array<std::u16string_view, 7> kDeviceTypeNames{
    u"None"sv, u"NULL"sv, u"File"sv, u"Serial"sv, u"Parallel"sv, u"TCP"sv, u"Bluetooth"sv};

// Serial ports have cookies 0 to 3, parallel ports 4 and 5.
constexpr std::array<std::u16string_view, 6> kPortNames{u"COM1"sv, u"COM2"sv, u"COM3"sv,
                                                        u"COM4"sv, u"LPT1"sv, u"LPT2"sv};
constexpr DWORD kFirstParallelCookie = 4;

constexpr std::array<std::u16string_view, 16> kBaudRates{
    u"110"sv,   u"300"sv,   u"600"sv,   u"1200"sv,  u"2400"sv,  u"4800"sv,   u"9600"sv,   u"14400"sv,
    u"19200"sv, u"28800"sv, u"38400"sv, u"56000"sv, u"57600"sv, u"115200"sv, u"128000"sv, u"256000"sv};
constexpr std::array<std::u16string_view, 4> kDataBits{u"5"sv, u"6"sv, u"7"sv, u"8"sv};
constexpr std::array<std::u16string_view, 3> kStopBits{u"1"sv, u"1.5"sv, u"2"sv};
// Must keep the order of kParityLetters, since the list shows the name at a position and returns
// the letter at that same position.
constexpr std::array<std::u16string_view, 5> kParityNames{u"None"sv, u"Even"sv, u"Odd"sv, u"Mark"sv,
                                                          u"Space"sv};
constexpr std::array<std::u16string_view, 5> kParityLetters{u"N"sv, u"E"sv, u"O"sv, u"M"sv, u"S"sv};

// Device appears here as well as in ListOf, so its current text is shown as it is even when a port
// list is offered.
constexpr std::array<DISPID, 18> kShownAsItIs{
    VarnexDispId::Device,         VarnexDispId::Host,         VarnexDispId::Service,
    VarnexDispId::XOnXOff,        VarnexDispId::RTSCTS,       VarnexDispId::DTRDSR,
    VarnexDispId::NoOfBytes,      VarnexDispId::Timeout,      VarnexDispId::Timeout_Infinite,
    VarnexDispId::Delimiter,      VarnexDispId::UseDelimiter, VarnexDispId::IncludeDelimiter,
    VarnexDispId::SendKeyStrokes, VarnexDispId::Prefix,       VarnexDispId::Postfix,
    VarnexDispId::IsOpen,         VarnexDispId::DTRDefault,   VarnexDispId::RTSDefault};

// The texts a property offers and the cookie of its first text; the rest count up from it.
struct BrowsingList {
    std::span<const std::u16string_view> texts;
    DWORD firstCookie;
};

std::optional<BrowsingList> ListOf(DISPID dispid, LONG ioType) {
    switch (dispid) {
    case VarnexDispId::IOType:
        return BrowsingList{kDeviceTypeNames, 0};
    case VarnexDispId::Device:
        if (ioType == eCOM) {
            return BrowsingList{std::span(kPortNames).first(kFirstParallelCookie), 0};
        }
        if (ioType == eLPT) {
            // subspan gives LPT1 and LPT2, and with first cookie 4 their cookies are 4 and 5, the
            // indexes GetPredefinedValue uses in kPortNames.
            return BrowsingList{std::span(kPortNames).subspan(kFirstParallelCookie), kFirstParallelCookie};
        }
        // Any other IOType offers no Device list.
        return std::nullopt;
    case VarnexDispId::Baud:
        return BrowsingList{kBaudRates, 0};
    case VarnexDispId::Data:
        return BrowsingList{kDataBits, 0};
    case VarnexDispId::Stop:
        return BrowsingList{kStopBits, 0};
    case VarnexDispId::Parity:
        return BrowsingList{kParityNames, 0};
    default:
        return std::nullopt;
    }
}

void FreeTexts(LPOLESTR* texts, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        CoTaskMemFree(texts[i]);
    }
    CoTaskMemFree(texts);
}

// Always answers S_OK; the BSTR is handed to the VARIANT and belongs to the caller from then on.
HRESULT SetText(VARIANT* value, std::u16string_view text) {
    value->vt = VT_BSTR;
    value->bstrVal = ComBstr(text).Detach();
    return S_OK;
}

} // namespace

HRESULT GetPredefinedStrings(DISPID dispid, LONG ioType, CALPOLESTR* strings, CADWORD* cookies) {
    if (strings == nullptr || cookies == nullptr) {
        return E_POINTER;
    }
    *strings = {0, nullptr};
    *cookies = {0, nullptr};
    // The outputs were cleared first, so S_FALSE and both E_OUTOFMEMORY returns leave the caller
    // zero counts and null arrays.
    const std::optional<BrowsingList> list = ListOf(dispid, ioType);
    if (!list) {
        return S_FALSE;
    }
    const size_t count = list->texts.size();
    auto* texts = static_cast<LPOLESTR*>(CoTaskMemAlloc(count * sizeof(LPOLESTR)));
    auto* values = static_cast<DWORD*>(CoTaskMemAlloc(count * sizeof(DWORD)));
    // CoTaskMemFree accepts null, so whichever allocation succeeded is released.
    if (texts == nullptr || values == nullptr) {
        CoTaskMemFree(texts);
        CoTaskMemFree(values);
        return E_OUTOFMEMORY;
    }
    for (size_t i = 0; i < count; ++i) {
        texts[i] = CoTaskMemText(list->texts[i]);
        // Only the i texts already made are freed before both arrays.
        if (texts[i] == nullptr) {
            FreeTexts(texts, i);
            CoTaskMemFree(values);
            return E_OUTOFMEMORY;
        }
        // Cookies count up from the list's first cookie: for the LPT list, i of 0 and 1 gives 4
        // and 5.
        values[i] = list->firstCookie + static_cast<DWORD>(i);
    }
    *strings = {static_cast<ULONG>(count), texts};
    *cookies = {static_cast<ULONG>(count), values};
    return S_OK;
}

HRESULT GetPredefinedValue(DISPID dispid, LONG ioType, DWORD cookie, VARIANT* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    // Done before any later return, so every failure after the null check leaves the VARIANT
    // empty.
    VariantInit(value);
    switch (dispid) {
    case VarnexDispId::IOType:
        if (cookie >= kDeviceTypeNames.size()) {
            return E_INVALIDARG;
        }
        value->vt = VT_I2;
        // The cookie is the value itself, as a two-byte integer: cookie 5 gives 5, the type named
        // "TCP".
        value->iVal = static_cast<SHORT>(cookie);
        return S_OK;
    case VarnexDispId::Device:
        if (ioType != eCOM && ioType != eLPT) {
            return E_NOTIMPL;
        }
        // The cookie is checked against all six ports, not just the current type's list; with a
        // serial IOType, cookie 4 still gives LPT1.
        return cookie < kPortNames.size() ? SetText(value, kPortNames[cookie]) : E_INVALIDARG;
    case VarnexDispId::Baud:
        return cookie < kBaudRates.size() ? SetText(value, kBaudRates[cookie]) : E_INVALIDARG;
    case VarnexDispId::Data:
        return cookie < kDataBits.size() ? SetText(value, kDataBits[cookie]) : E_INVALIDARG;
    case VarnexDispId::Stop:
        return cookie < kStopBits.size() ? SetText(value, kStopBits[cookie]) : E_INVALIDARG;
    case VarnexDispId::Parity:
        // Gives the letter, not the shown name: cookie 1 gives "E" for "Even".
        return cookie < kParityLetters.size() ? SetText(value, kParityLetters[cookie]) : E_INVALIDARG;
    default:
        return E_NOTIMPL;
    }
}

std::optional<std::u16string_view> DeviceTypeDisplayName(LONG ioType) {
    // Negative values are rejected before the cast, which would turn them into huge indexes.
    if (ioType < 0 || static_cast<size_t>(ioType) >= kDeviceTypeNames.size()) {
        return std::nullopt;
    }
    return kDeviceTypeNames[static_cast<size_t>(ioType)];
}

std::optional<std::u16string_view> ParityDisplayName(std::u16string_view letter) {
    // The match is exact, so "n" finds no name.
    for (size_t i = 0; i < kParityLetters.size(); ++i) {
        if (kParityLetters[i] == letter) {
            return kParityNames[i];
        }
    }
    return std::nullopt;
}

bool ShowsValueAsItIs(DISPID dispid) {
    return std::find(kShownAsItIs.begin(), kShownAsItIs.end(), dispid) != kShownAsItIs.end();
}

std::span<const std::u16string_view> BrowsingTexts(DISPID dispid, LONG ioType) {
    const std::optional<BrowsingList> list = ListOf(dispid, ioType);
    // A property without a list gives an empty span, so callers need no separate check.
    return list ? list->texts : std::span<const std::u16string_view>{};
}

std::span<const std::u16string_view> ParityLetters() {
    return kParityLetters;
}
