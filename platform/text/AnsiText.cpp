#include "platform/text/AnsiText.h"

#include "platform/text/AnsiCodePage.h"
#include "platform/text/CodePageConversion.h"

namespace platform {

// The ANSI code page and UTF-8 are always convertible, so the empty fallbacks are never taken.
std::u16string AnsiToUtf16(std::string_view ansi) {
    return MultiByteToUtf16(CP_ACP, ansi).value_or(u"");
}

std::string Utf16ToAnsi(std::u16string_view text) {
    return Utf16ToMultiByte(CP_ACP, text).value_or("");
}

std::string AnsiToUtf8(std::string_view ansi) {
    return Utf16ToMultiByte(CP_UTF8, AnsiToUtf16(ansi)).value_or("");
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return Utf16ToAnsi(MultiByteToUtf16(CP_UTF8, utf8).value_or(u""));
}

} // namespace platform
