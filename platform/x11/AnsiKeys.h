#pragma once

#include "platform/x11/CharacterKeys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::x11 {

class KeyPlayer;

// The keys of the bytes of the ANSI code page on a key player's layout: what the program and the
// connector type text with. Each byte is looked up once; the bytes that the layout cannot type
// are remembered, so that the caller can say which were left out. One thread at a time.
class AnsiKeys {
public:
    explicit AnsiKeys(const KeyPlayer& player) : player_(player) {}

    CharacterKeys Of(uint8_t byte) const;

    // The bytes asked for without keys in the layout, each once, in the order they were asked for.
    const std::string& LeftOut() const { return leftOut_; }

private:
    const KeyPlayer& player_;
    mutable std::array<std::optional<CharacterKeys>, 256> keys_{};
    mutable std::string leftOut_;
};

// A line that names the characters of text (ANSI bytes) that the layout could not type, as the
// character and its code: "no key in the keyboard layout for: € (0x80) é (0xE9)".
std::string DescribeLeftOut(const std::string& leftOut);

} // namespace platform::x11
