#pragma once

#include <string>
#include <string_view>

// Text in the ANSI code page crosses to Linux (file names, window titles, environment, X11 and
// GUI text) as UTF-8, converted here and nowhere else. None of these fail: what cannot be
// converted is substituted (U+FFFD towards UTF-8 or UTF-16, '?' towards ANSI).
namespace platform {

std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);

} // namespace platform
