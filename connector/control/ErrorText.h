#pragma once

#include <cstdint>
#include <string>

// The text IVarnex::TranslateErrorNo gives for a number: the system's message on one line, or
// "Unknown Error Code: " and the number in eight upper-case hexadecimal digits.
std::u16string ErrorText(int32_t hr);
