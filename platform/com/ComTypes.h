#pragma once

#include <cstdint>

// The base types of the object model. They keep COM's names so that code written against COM reads
// the same here, with the widths fixed for LP64: IDL `long` is int32_t and DWORD uint32_t (never C++
// `long`), and OLECHAR is a UTF-16 unit (never wchar_t, which is 32 bits on Linux).

using HRESULT = int32_t;
using BOOL = int32_t;
using SCODE = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using INT = int32_t;
using UINT = uint32_t;
using LCID = uint32_t;
using DISPID = int32_t;
using MEMBERID = DISPID;
using VARTYPE = uint16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// A distinct 16-bit type, so that the dispatch tables can tell a boolean (VT_BOOL) from a short (VT_I2).
enum VARIANT_BOOL : int16_t { VARIANT_FALSE = 0, VARIANT_TRUE = -1 };

struct SIZEL {
    LONG cx;
    LONG cy;
};

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
