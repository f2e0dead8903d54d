#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/strings/Utf8Str.h"
#include "foundation/strings/WStr.h"

#include <string>

// The whole content of a string class, NULs inside it included, as a standard string that
// EXPECT_EQ compares and prints.
namespace string_test {

inline std::string Bytes(const plx::CAStr& s) {
    return std::string(s.c_str(), static_cast<std::size_t>(s.GetLength()));
}

inline std::string Bytes(const plx::CUtf8Str& s) {
    return std::string(s.c_str(), static_cast<std::size_t>(s.GetLength()));
}

inline std::u16string Units(const plx::CWStr& s) {
    return std::u16string(s.c_str(), static_cast<std::size_t>(s.GetLength()));
}

} // namespace string_test
