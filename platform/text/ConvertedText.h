#pragma once

#include <string>

namespace platform {

// The result of decoding bytes of a code page; invalid sequences were replaced by U+FFFD.
struct DecodedText {
    std::u16string text;
    bool substituted = false;
};

// The result of encoding UTF-16 into a code page; missing characters and lone surrogates were
// replaced by the default character.
struct EncodedText {
    std::string bytes;
    bool substituted = false;
};

} // namespace platform
