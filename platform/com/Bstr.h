#pragma once

#include "platform/com/ComTypes.h"

// BSTR: a length-prefixed UTF-16 string. The 32-bit byte count sits before the first character and a
// NUL follows the last, so a BSTR passes as a plain OLECHAR* where a C string is expected, while
// embedded NULs are kept and a null BSTR stays different from an empty one.
using BSTR = OLECHAR*;

// A copy of a NUL-terminated text; a null text gives a null BSTR.
BSTR SysAllocString(const OLECHAR* text);
// A copy of `length` characters (NULs included); a null text gives that many zeroed characters.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Characters of the string, NULs included; 0 for a null BSTR.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
