/*
 * Converts between UTF-16 text and wxString by passing the raw 16-bit units through wxMBConvUTF16,
 * with lengths given in bytes.
 */
#include "platform/propframe/WxText.h"

#include <wx/strconv.h>

wxString ToWx(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    return wxString(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(),
                    text.size() * sizeof(char16_t));
}

std::u16string FromWx(const wxString& text) {
    const wxCharBuffer bytes = text.mb_str(wxMBConvUTF16());
    const auto* units = reinterpret_cast<const char16_t*>(bytes.data());
    // A failed conversion gives a null buffer and so an empty result.
    return units != nullptr ? std::u16string(units, bytes.length() / sizeof(char16_t)) : std::u16string();
}
