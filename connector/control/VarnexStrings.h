#pragma once

#include <string_view>

// The connector's string table: the library's name and the titles and descriptions of its property
// pages.
namespace VarnexStringId {
inline constexpr int Name = 100;
inline constexpr int ConnectionTitle = 103;
inline constexpr int ConnectionDescription = 105;
inline constexpr int TransmissionTitle = 110;
inline constexpr int TransmissionDescription = 112;
} // namespace VarnexStringId

// The text of a string id; empty for an id the table does not hold.
std::u16string_view VarnexString(int id);
