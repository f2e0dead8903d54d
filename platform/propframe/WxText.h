#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

// The connector's texts are UTF-16; the toolkit's are wxString. Both ways keep every unit.
wxString ToWx(std::u16string_view text);
std::u16string FromWx(const wxString& text);
