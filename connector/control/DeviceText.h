#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <string>
#include <string_view>

// The host's text (UTF-16) and the device's bytes, converted through the control's code page
// (0: the ANSI code page). Failures are the HRESULT of the conversion's last error.

// A new BSTR of exactly the converted characters, embedded NULs included. No bytes give an empty
// text and S_OK; a failed conversion gives a null BSTR (an empty text) and its error.
HRESULT DeviceBytesToText(uint32_t codePage, std::string_view bytes, BSTR* text);

// The bytes of the first `length` characters of `text`.
HRESULT TextToDeviceBytes(uint32_t codePage, const char16_t* text, int length, std::string& bytes);
