#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between a Windows code page and UTF-16 (char16_t, the BSTR/OLECHAR unit).
//
// Code pages: 0 and 3 are the ANSI code page (AnsiCodePage.h), 1 is 437, 1252 is our own total
// table (every byte round-trips, 0x81 0x8D 0x8F 0x90 0x9D <-> U+0081 ...), 65001 is UTF-8,
// other Windows numbers (437, 850, 866, 932, 936, 949, 950, 125x, 2859x, ...) go through iconv.
// An unknown number fails with ERROR_INVALID_PARAMETER (87).
//
// Bad input never fails unless asked to: an undecodable byte sequence becomes U+FFFD, and a
// character the code page lacks becomes the default character ('?'; U+FFFD's bytes for UTF-8).
namespace platform {

inline constexpr uint32_t MB_ERR_INVALID_CHARS = 0x08;
inline constexpr uint32_t WC_ERR_INVALID_CHARS = 0x80;

// Shaped like the Windows functions, with their conventions: a source length of -1 means
// NUL-terminated and the terminator is converted too; a destination length of 0 asks for the
// needed length; 0 is returned on failure with the last error set (87 bad argument or code
// page, 122 destination too small, 1113 invalid input with MB_ERR_INVALID_CHARS /
// WC_ERR_INVALID_CHARS). Other flags are accepted and ignored.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* multiByte, int multiByteLength,
                        char16_t* wide, int wideLength);

// defaultChar (NUL-terminated, one or two bytes) replaces '?' as the default character;
// *usedDefaultChar tells whether it was used. Both must be null for 65001, as on Windows.
int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* wide, int wideLength,
                        char* multiByte, int multiByteLength, const char* defaultChar, bool* usedDefaultChar);

// The same conversions on whole strings, always substituting. nullopt (last error 87) only for
// an unknown code page.
std::optional<std::u16string> MultiByteToUtf16(uint32_t codePage, std::string_view bytes);
std::optional<std::string> Utf16ToMultiByte(uint32_t codePage, std::u16string_view text);

// True when the number is a code page these functions convert.
bool IsValidCodePage(uint32_t codePage);

} // namespace platform
