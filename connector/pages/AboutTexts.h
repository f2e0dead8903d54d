#pragma once

#include "connector/pages/VarnexUiTable.h"

#include <span>
#include <string_view>

// One value of the library's version block: "FileDescription" and its text.
struct VersionValue {
    std::u16string_view name;
    std::u16string_view value;
};

// The version block compiled into the connector (generated from the project's version).
std::span<const VersionValue> VarnexVersionTable();

// The five texts of the About box from a version block. Each field starts with the name of its
// value ("FileDescription", "ProductVersion", "LegalCopyright", "CompanyName", "Comments") and
// keeps it when the block has no such value or an empty one.
AboutTexts AboutBoxTexts(std::span<const VersionValue> table);
