#include "platform/text/AnsiText.h"

#include "platform/text/AnsiCodePage.h"
#include "platform/text/CodePageConversion.h"

#include <algorithm>

namespace platform {
namespace {

// Text in the ASCII range reads the same in Windows-1252 and in UTF-8, and most text that crosses
// the Linux boundary (SQL, file names, column names) is such text: it needs no round through UTF-16.
bool IsSameInAnsiAndUtf8(std::string_view text) {
    return AnsiCodePage() == CP_WINDOWS_1252 &&
           std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// The ANSI code page and UTF-8 are always convertible, so the empty fallbacks are never taken.
std::u16string AnsiToUtf16(std::string_view ansi) {
    return MultiByteToUtf16(CP_ACP, ansi).value_or(u"");
}

std::string Utf16ToAnsi(std::u16string_view text) {
    return Utf16ToMultiByte(CP_ACP, text).value_or("");
}

std::string AnsiToUtf8(std::string_view ansi) {
    if (IsSameInAnsiAndUtf8(ansi)) {
        return std::string(ansi);
    }
    return Utf16ToMultiByte(CP_UTF8, AnsiToUtf16(ansi)).value_or("");
}

std::string Utf8ToAnsi(std::string_view utf8) {
    if (IsSameInAnsiAndUtf8(utf8)) {
        return std::string(utf8);
    }
    return Utf16ToAnsi(MultiByteToUtf16(CP_UTF8, utf8).value_or(u""));
}

} // namespace platform
