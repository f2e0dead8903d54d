/*
 * Checks ParseEscapeSequence, which reads one escape from a counted text into a byte and returns
 * how many chars it used. Also checks UnescapeNulAndBackslash, which turns backslash-zero into NUL
 * and a double backslash into one backslash, in place.
 */
#include "foundation/util/Escapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct EscapeCase {
    const char* text; // without the backslash
    char byte;
    int consumed;
};

TEST(ParseEscapeSequence, LetterTableWithAndWithoutBackslash) {
    // After '0', up to three octal digits are read, so "01234" uses four chars and gives octal
    // 123; "0777" keeps only the low byte. After 'x', up to two hex digits are read, in either
    // case. An unknown letter, a leading digit other than 0, or an empty text consume nothing but
    // still set the byte to 0.
    const EscapeCase cases[] = {
        {"0101", 'A', 4},
        {"0", 0, 1},
        {"0777", static_cast<char>(0xFF), 4},
        {"01234", 'S', 4},
        {"08", 0, 1},
        {"x41", 'A', 3},
        {"x4a", 'J', 3},
        {"x4A", 'J', 3},
        {"xg", 0, 1},
        {"x4g", 4, 2},
        {"xfff", static_cast<char>(0xFF), 3},
        {"n", 10, 1},
        {"a", 7, 1},
        {"b", 8, 1},
        {"f", 12, 1},
        {"r", 13, 1},
        {"t", 9, 1},
        {"v", 11, 1},
        {"\\", '\\', 1},
        {"q", 0, 0},
        {"101", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        char out = 'z';
        const int length = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(plx::ParseEscapeSequence(c.text, length, &out, false), c.consumed) << c.text;
        EXPECT_EQ(out, c.byte) << c.text;

        const std::string withBackslash = std::string("\\") + c.text;
        out = 'z';
        // With the last argument true, the leading backslash is counted too, so each result grows
        // by one.
        EXPECT_EQ(plx::ParseEscapeSequence(withBackslash.c_str(), length + 1, &out, true), c.consumed + 1)
            << withBackslash;
        EXPECT_EQ(out, c.byte) << withBackslash;
    }
}

TEST(ParseEscapeSequence, DigitsStayWithinTheGivenLength) {
    char out = 'z';
    // The length bounds the digits: "0101" with a length of 2 reads only "01".
    EXPECT_EQ(plx::ParseEscapeSequence("0101", 2, &out, false), 2);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(plx::ParseEscapeSequence("x41", 2, &out, false), 2);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(plx::ParseEscapeSequence("\\n", 1, &out, true), 1) << "no letter within the length";
    EXPECT_EQ(out, 0);
}

TEST(UnescapeNulAndBackslash, UndoesTheConnectorsEscaping) {
    const std::pair<std::string, std::string> cases[] = {
        {R"(\0a\\b)", std::string("\0a\\b", 4)}, {"end\\", "end\\"}, {R"(\q)", R"(\q)"}, {R"(\\0)", R"(\0)"},
        {R"(\\\0)", std::string("\\\0", 2)},     {"plain", "plain"}, {R"(\)", R"(\)"},
    };
    for (const auto& [escaped, expected] : cases) {
        plx::CAStr text(escaped.c_str());
        plx::UnescapeNulAndBackslash(text);
        EXPECT_EQ(std::string(text.c_str(), static_cast<std::size_t>(text.GetLength())), expected) << escaped;
    }
    plx::CAStr none;
    plx::UnescapeNulAndBackslash(none);
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
