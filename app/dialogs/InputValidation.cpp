/*
 * Decides whether an InputBox text fits its type: strings by byte count, LONG and DOUBLE by
 * parsing the whole text with std::from_chars, which ignores the locale, and comparing the value
 * with the range. A refusal message prints the bounds in fixed notation with std::to_chars.
 */
#include "app/dialogs/InputValidation.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

// The digits of text after leading white space and a plus sign (which the C library allows);
// a minus sign stays for the number conversion.
std::string_view NumberPart(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    // The plus is dropped only when no minus follows, so "+-5" keeps its plus and fails to parse,
    // while " +42" reads as 42.
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) {
        text.remove_prefix(1);
    }
    return text;
}

template <typename Number>
std::optional<Number> ReadWhole(std::string_view text) {
    const std::string_view number = NumberPart(text);
    Number value{};
    const char* end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, value);
    // Empty text and trailing characters are refused: for "12 " the parse stops before the blank,
    // so ptr falls short of end.
    if (number.empty() || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string Fixed(double value, int precision) {
    // Room for the fixed form of the largest double, about 309 digits, plus sign, point and six
    // decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return std::string(buffer, result.ptr);
}

} // namespace

std::optional<std::string> InputRefusal(std::string_view text, int type, double minimum, double maximum) {
    switch (type) {
    case kInputString:
    case kInputStringMulti: {
        const auto length = static_cast<double>(text.size());
        if (minimum <= length && length <= maximum) {
            return std::nullopt;
        }
        return "The entered string has to be between " + Fixed(minimum, 0) + " and " + Fixed(maximum, 0) +
               " characters long.";
    }
    case kInputLong: {
        const std::optional<int32_t> value = ReadWhole<int32_t>(text);
        // A value outside int32_t makes from_chars report an error, so it is refused before the
        // range test.
        if (value && minimum <= *value && *value <= maximum) {
            return std::nullopt;
        }
        return "Please enter an integer number between " + Fixed(minimum, 0) + " and " + Fixed(maximum, 0) +
               ".";
    }
    case kInputDouble: {
        const std::optional<double> value = ReadWhole<double>(text);
        if (value && minimum <= *value && *value <= maximum) {
            return std::nullopt;
        }
        return "Please enter a number between " + Fixed(minimum, 6) + " and " + Fixed(maximum, 6) + ".";
    }
    default:
        return std::nullopt;
    }
}
