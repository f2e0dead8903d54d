/*
 * Pins three escape decoders with tables of cases. DecodeEscape turns one backslash escape into a
 * byte and reports the characters it used. DecodeKeyEscape turns a key escape into a virtual-key
 * code. TranslateEscapes decodes a whole listen-mode text into a fixed-size byte buffer.
 */
#include "connector/keys/EscapeDecoders.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

struct DecodeCase {
    std::string_view text;
    // Whether the text starts at the backslash; without it, one character fewer is used.
    bool withBackslash;
    int used;
    int byte; // -1: nothing written
};

TEST(DecodeEscapeTest, DecodesEveryEscapeAndReportsTheCharactersUsed) {
    // Octal after \0 reads up to three digits and keeps the low byte, so \0777, which is 511,
    // stores 0xFF; hex reads at most two digits. An \x or \0 with no valid digit writes 0 after
    // two characters, and an unknown letter uses only the backslash and writes nothing.
    const DecodeCase cases[] = {
        {"\\0101", true, 5, 65},   {"\\08", true, 2, 0},       {"\\xg", true, 2, 0}, {"\\x41", true, 4, 0x41},
        {"\\X4a", true, 4, 0x4A},  {"\\x4142", true, 4, 0x41}, {"\\x", true, 2, 0},  {"\\a", true, 2, 7},
        {"\\b", true, 2, 8},       {"\\f", true, 2, 12},       {"\\n", true, 2, 10}, {"\\N", true, 2, 10},
        {"\\r", true, 2, 13},      {"\\t", true, 2, 9},        {"\\v", true, 2, 11}, {"\\\\", true, 2, 92},
        {"\\0777", true, 5, 0xFF}, {"\\01234", true, 5, 0123}, {"\\q", true, 1, -1}, {"\\", true, 1, -1},
        {"x7e", false, 3, 0x7E},   {"t", false, 1, 9},         {"q", false, 0, -1},  {"", false, 0, -1},
    };
    for (const DecodeCase& c : cases) {
        // The value 0xAA shows whether anything was written.
        uint8_t byte = 0xAA;
        EXPECT_EQ(DecodeEscape(c.text.data(), c.text.size(), byte, c.withBackslash), c.used) << c.text;
        EXPECT_EQ(byte, c.byte < 0 ? 0xAA : c.byte) << c.text;
    }
}

TEST(DecodeEscapeTest, ReadsNoFurtherThanTheGivenLength) {
    // The digits after the length belong to someone else.
    const std::string_view text = "\\x4142";
    uint8_t byte = 0;
    // Cut to three characters, \x4 yields 4 from its single digit.
    EXPECT_EQ(DecodeEscape(text.data(), 3, byte, true), 3);
    EXPECT_EQ(byte, 4);
}

struct KeyCase {
    std::string_view text;
    bool withBackslash;
    int result;
    uint16_t virtualKey;
    int used;
};

TEST(DecodeKeyEscapeTest, DecodesCursorAndPageKeysAndRawCodes) {
    // Digits 1 to 6 name keys by themselves (1 and 4 type Up and Right in the X11 tests), while v
    // or V takes a numeric escape as the code. A miss returns 0 and sets the key to 0.
    const KeyCase cases[] = {
        {"1", false, 1, 0x26, 1},     {"2", false, 1, 0x28, 1},    {"3", false, 1, 0x25, 1},
        {"4", false, 1, 0x27, 1},     {"5", false, 1, 0x21, 1},    {"6", false, 1, 0x22, 1},
        {"vx70", false, 1, 0x70, 4},  {"Vx70", false, 1, 0x70, 4}, {"v0101", false, 1, 0x41, 5},
        {"\\vx70", true, 1, 0x70, 5}, {"\\3", true, 1, 0x25, 2},   {"vq", false, 0, 0, 0},
        {"v", false, 0, 0, 0},        {"7", false, 0, 0, 0},       {"x41", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        uint16_t virtualKey = 0xFFFF;
        int used = 0;
        EXPECT_EQ(DecodeKeyEscape(c.text.data(), c.text.size(), virtualKey, used, c.withBackslash), c.result)
            << c.text;
        EXPECT_EQ(virtualKey, c.virtualKey) << c.text;
        if (c.result == 1) {
            EXPECT_EQ(used, c.used) << c.text;
        }
    }
}

struct TranslateCase {
    std::string_view text;
    bool escapes;
    std::string bytes;
};

TEST(TranslateEscapesTest, DecodesByteTextsOfListenMode) {
    using namespace std::string_literals;
    // A byte text has no key codes, so \1 to \6 and \v each become a zero byte; \v swallows "abc"
    // in \vabcZ.
    const TranslateCase cases[] = {
        {"\\x0d\\x0a", true, "\r\n"},
        {"\\x0d\\x0a", false, "\\x0d\\x0a"},
        {"a\\\\b", true, "a\\b"},
        {"\\t", true, "\t"},
        {"\\q", true, "q"},
        {"ab\\", true, "ab\\"},
        {"\\x02", true, "\x02"},
        {"\\0", true, "\0"s},
        {"\\1x\\6", true, "\0x\0"s},
        {"\\vabcZ", true, "\0Z"s},
        // Near the end of the text \v takes only what is left.
        {"Z\\v1", true, "Z\0"s},
        {"Z\\V", true, "Z\0"s},
        {"", true, ""},
    };
    for (const TranslateCase& c : cases) {
        std::array<uint8_t, 16> out{};
        const size_t written = TranslateEscapes(c.text, out, c.escapes);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)), c.bytes)
            << c.text;
    }
}

TEST(TranslateEscapesTest, StopsWhenTheOutputIsFull) {
    std::array<uint8_t, 3> out{};
    // Each \xNN gives one byte; the fourth finds no room.
    EXPECT_EQ(TranslateEscapes("\\x41\\x42\\x43\\x44", out, true), 3u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ABC");
}

} // namespace
