#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// GUID, IID and CLSID with COM's braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", as the
// registry keys and traces carry it.

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
            return false;
        }
        for (int i = 0; i < 8; ++i) {
            if (a.Data4[i] != b.Data4[i]) {
                return false;
            }
        }
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr const IID& IID_NULL = GUID_NULL;
inline constexpr const CLSID& CLSID_NULL = GUID_NULL;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) {
    return a == b;
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return a == b;
}

// The braced form in upper case, 38 characters.
std::string GuidToString(REFGUID guid);
// Parses the braced form (either case); nothing for any other text.
std::optional<GUID> GuidFromString(std::string_view text);

// COM's own spellings over UTF-16 text. StringFromGUID2 returns the characters written including
// the terminating NUL, or 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

template <>
struct std::hash<GUID> {
    size_t operator()(const GUID& guid) const noexcept {
        size_t value = guid.Data1 ^ (size_t{guid.Data2} << 16) ^ (size_t{guid.Data3} << 32);
        for (uint8_t byte : guid.Data4) {
            value = value * 131 + byte;
        }
        return value;
    }
};
