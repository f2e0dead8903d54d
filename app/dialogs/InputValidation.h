#pragma once

#include <optional>
#include <string>
#include <string_view>

// The input types of the script function InputBox; any other type accepts every text.
inline constexpr int kInputString = 1;
inline constexpr int kInputStringMulti = 2;
inline constexpr int kInputLong = 3;
inline constexpr int kInputDouble = 4;

// Why text (ANSI code page) is refused for the type and range, or nothing when it is accepted.
// Strings count their bytes; LONG takes a whole 32-bit integer, DOUBLE a whole number in the
// classic notation, both after leading blanks and within minimum and maximum. Numbers are read and
// the messages written in the C locale's form, whatever the process locale.
std::optional<std::string> InputRefusal(std::string_view text, int type, double minimum, double maximum);
