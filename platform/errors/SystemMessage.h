#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The stand-in for the system message table (what FormatMessage gives with
// FORMAT_MESSAGE_FROM_SYSTEM): the English texts of the Windows error numbers, Winsock numbers
// and common HRESULTs this system produces.
namespace platform {

// Accepts a bare error number (5) as well as its HRESULT form (0x80070005). A text is one line,
// worded as on Windows but without the Windows line break at its end. No text for the number: nullopt,
// and the caller writes its own fallback ("Unknown Error Code: %08X", "UNKNOWN ERROR").
std::optional<std::string_view> SystemMessageText(uint32_t code);

} // namespace platform
