/*
 * Converts GUIDs to and from the 38-character braced text form. GuidToString formats the fields in
 * upper-case hex. GuidFromString checks the length, the braces and the dash positions, then parses
 * each field with ParseHex. The UTF-16 functions only narrow or widen the text, one character at a
 * time, around those two. CLSIDFromString narrows only ASCII text.
 */
#include "platform/com/Guid.h"

#include "platform/com/HResult.h"

#include <cstdio>

namespace {

constexpr size_t kGuidTextLength = 38;

// Builds the value one hex digit at a time, for example "1F" gives 1*16+15 = 31. Empty text gives
// 0, and any other character gives nothing. Callers pass at most 8 digits, so the value fits in 32
// bits.
std::optional<uint32_t> ParseHex(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

// The text of a UTF-16 GUID string, or nothing when it holds anything but ASCII or is too long.
std::optional<std::string> NarrowGuidText(LPCOLESTR text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string narrow;
    for (; *text != 0; ++text) {
        // The check runs before each push, so at most 39 characters are copied before a longer
        // text is refused. A 39-character text still fails GuidFromString's length check.
        if (*text > 0x7F || narrow.size() > kGuidTextLength) {
            return std::nullopt;
        }
        narrow.push_back(static_cast<char>(*text));
    }
    return narrow;
}

} // namespace

std::string GuidToString(REFGUID guid) {
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::optional<GUID> GuidFromString(std::string_view text) {
    // The layout is "{" at 0, Data1 at 1-8, a dash at 9, Data2 at 10-13, a dash at 14, Data3 at
    // 15-18, a dash at 19, four hex digits at 20-23, a dash at 24, twelve hex digits at 25-36, and
    // "}" at 37.
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    auto data1 = ParseHex(text.substr(1, 8));
    auto data2 = ParseHex(text.substr(10, 4));
    auto data3 = ParseHex(text.substr(15, 4));
    if (!data1 || !data2 || !data3) {
        return std::nullopt;
    }
    GUID guid{*data1, static_cast<uint16_t>(*data2), static_cast<uint16_t>(*data3), {}};
    // Each Data4 byte is two hex digits: two bytes before the dash at 24 and six after it.
    constexpr size_t kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (size_t i = 0; i < 8; ++i) {
        auto byte = ParseHex(text.substr(kByteOffsets[i], 2));
        if (!byte) {
            return std::nullopt;
        }
        guid.Data4[i] = static_cast<uint8_t>(*byte);
    }
    return guid;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity) {
    // Room for the 38 characters plus the NUL, so 39 OLECHARs; smaller buffers get 0 and stay
    // untouched.
    if (buffer == nullptr || capacity < static_cast<int>(kGuidTextLength + 1)) {
        return 0;
    }
    std::string text = GuidToString(guid);
    for (size_t i = 0; i < text.size(); ++i) {
        buffer[i] = static_cast<OLECHAR>(text[i]);
    }
    buffer[text.size()] = 0;
    return static_cast<int>(text.size() + 1);
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (clsid == nullptr) {
        return E_INVALIDARG;
    }
    auto narrow = NarrowGuidText(text);
    auto guid = narrow ? GuidFromString(*narrow) : std::nullopt;
    *clsid = guid.value_or(GUID_NULL);
    return guid ? NOERROR : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
    // Every failure of CLSIDFromString, including a null `iid`, becomes E_INVALIDARG.
    return CLSIDFromString(text, iid) == NOERROR ? S_OK : E_INVALIDARG;
}
