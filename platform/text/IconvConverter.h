#pragma once

#include "platform/text/ConvertedText.h"

#include <optional>
#include <string_view>

// Conversions through iconv between a named charset and UTF-16, substituting instead of failing:
// iconv stops at the first bad sequence, Windows conversions replace it and go on.
namespace platform {

// nullopt when iconv does not know the charset.
std::optional<DecodedText> IconvDecode(const char* charset, std::string_view bytes);
std::optional<EncodedText> IconvEncode(const char* charset, std::u16string_view text,
                                       std::string_view defaultChar);

} // namespace platform
