#pragma once

#include "platform/text/ConvertedText.h"

#include <string_view>

// Windows-1252 through a total table of our own: iconv's CP1252 rejects the five bytes the code
// page leaves undefined, Windows maps them to U+0081, U+008D, U+008F, U+0090 and U+009D, and
// device data and stored files need every byte to survive the round trip.
namespace platform {

std::u16string DecodeCp1252(std::string_view bytes);
EncodedText EncodeCp1252(std::u16string_view text, std::string_view defaultChar);

} // namespace platform
