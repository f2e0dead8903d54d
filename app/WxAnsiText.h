#pragma once

#include "platform/text/AnsiText.h"

#include <wx/string.h>

#include <string>
#include <string_view>

// The program's texts (ANSI code page) to and from the toolkit's strings.
inline wxString AnsiToWx(std::string_view ansi) {
    return wxString::FromUTF8(platform::AnsiToUtf8(ansi));
}

inline std::string WxToAnsi(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return platform::Utf8ToAnsi(std::string_view(utf8.data(), utf8.length()));
}
