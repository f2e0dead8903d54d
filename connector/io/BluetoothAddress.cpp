/*
 * Checks the exact "XX:XX:XX:XX:XX:XX" shape before BlueZ's str2ba converts the text.
 */
#include "connector/io/BluetoothAddress.h"

#include <cctype>
#include <string>

namespace {

constexpr size_t kAddressLength = 17;

bool IsAddressText(std::string_view text) {
    if (text.size() != kAddressLength) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // Positions 2, 5, 8, 11 and 14 must be colons, and all others hex digits.
        const bool separator = i % 3 == 2;
        const auto c = static_cast<unsigned char>(text[i]);
        if (separator ? c != ':' : std::isxdigit(c) == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseBluetoothAddress(std::string_view text, bdaddr_t& address) {
    // Only a matching pair of parentheses is stripped; "(AA:..." without ")" then fails the length
    // check.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = text.substr(1, text.size() - 2);
    }
    if (!IsAddressText(text)) {
        return false;
    }
    // The std::string copy gives str2ba the terminating NUL that a string_view lacks.
    return str2ba(std::string(text).c_str(), &address) == 0;
}
