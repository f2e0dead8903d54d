/*
 * Tests CAStr's in-place edits: Remove, Replace, ASCII case conversion, the Trim functions, ToHex
 * and Unescape. Results are compared through string_test::Bytes, which gives the whole length as a
 * std::string, so embedded NUL bytes count. Several cases pass an argument that points into the
 * string's own block and check that the edit still uses the text the argument held before it
 * began.
 */
#include "foundation/strings/AStr.h"
#include "tests/foundation/strings/StringContents.h"

#include <gtest/gtest.h>

#include <string>

using plx::CAStr;

namespace {

using string_test::Bytes;

TEST(AStrEdit, RemoveCharAndSubstring) {
    EXPECT_EQ(Bytes(CAStr("banana").Remove('a')), "bnn");
    EXPECT_EQ(Bytes(CAStr("banana").Remove("an")), "ba");
    EXPECT_EQ(Bytes(CAStr("banana").Remove("a")), "bnn");
    // Matches are removed left to right without overlap, so "aaaa" loses both "aa" pairs and
    // becomes empty.
    EXPECT_EQ(Bytes(CAStr("aaaa").Remove("aa")), "");
    EXPECT_EQ(Bytes(CAStr("banana").Remove('\0')), "banana");
    // A NUL char or a null pointer removes nothing.
    EXPECT_EQ(Bytes(CAStr("banana").Remove(static_cast<const char*>(nullptr))), "banana");
    // Removing a char covers the whole length, past the embedded NUL.
    EXPECT_EQ(Bytes(CAStr("a\0a", 3).Remove('a')), std::string(1, '\0'))
        << "byte removal covers the whole length";
}

TEST(AStrEdit, RemoveWithTextFromOwnBlock) {
    CAStr s("xyabxyab");
    // The argument is s's second "xyab", which the removal overwrites, yet both copies go, so the
    // pattern is taken before editing.
    s.Remove(s.c_str() + 4); // "xyab", which the removal itself rewrites
    EXPECT_EQ(Bytes(s), "");
    CAStr t("abcab");
    t.Remove(t.c_str() + 3); // "ab"
    EXPECT_EQ(Bytes(t), "c");
}

TEST(AStrEdit, ReplaceTable) {
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        const char* expected;
    };
    // Matches are replaced left to right without overlap, and inserted text is not searched again:
    // "XXX" with "XX" to "ab" gives "abX", and "aaa" with "a" to "aa" gives six a's. A null or
    // empty old text changes nothing, and a null new text removes the matches.
    const Case cases[] = {
        {"aXbXc", "X", "YY", "aYYbYYc"}, {"aXbXc", "X", "", "abc"},    {"aXbXc", "X", nullptr, "abc"},
        {"aXbXc", "X", "X", "aXbXc"},    {"aXXb", "XX", "Y", "aYb"},   {"XXX", "XX", "ab", "abX"},
        {"abc", "z", "long", "abc"},     {"abc", "", "q", "abc"},      {"abc", nullptr, "q", "abc"},
        {"aaa", "a", "aa", "aaaaaa"},    {"start", "start", "S", "S"}, {"end", "d", "dless", "endless"},
    };
    for (const auto& c : cases) {
        CAStr s(c.text);
        s.Replace(c.oldText, c.newText);
        EXPECT_EQ(Bytes(s), c.expected) << c.text << " / " << (c.oldText ? c.oldText : "(null)");
    }
    CAStr empty;
    empty.Replace("a", "b");
    // Replace on a null string leaves it null.
    EXPECT_TRUE(empty.IsNull());
}

TEST(AStrEdit, ReplaceWithArgumentsFromOwnBlock) {
    CAStr s("ab-ab");
    // The old text is all of s and the new text is its tail "ab", so the whole string becomes
    // "ab".
    s.Replace(s.c_str(), s.c_str() + 3); // old "ab-ab", new "ab"
    EXPECT_EQ(Bytes(s), "ab");
    CAStr t("a-b");
    // The old text "-b" is replaced by all of "a-b", giving "a" + "a-b".
    t.Replace(t.c_str() + 1, t.c_str()); // old "-b", new "a-b"
    EXPECT_EQ(Bytes(t), "aa-b");
}

TEST(AStrEdit, CaseConversionIsAsciiOnly) {
    // Only ASCII letters change, and bytes above 0x7F stay as they are.
    EXPECT_EQ(Bytes(CAStr("abc XYZ 123 \xE4\xC4").MakeUpper()), "ABC XYZ 123 \xE4\xC4");
    EXPECT_EQ(Bytes(CAStr("abc XYZ 123 \xE4\xC4").MakeLower()), "abc xyz 123 \xE4\xC4");
    // MakeUpper returns the string, so calls chain, and a null string stays null.
    EXPECT_TRUE(CAStr().MakeUpper().IsNull());
}

TEST(AStrEdit, TrimTable) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    // Trimming removes space, \t, \n, \v, \f and \r; the byte 0xA0 is kept.
    const Case cases[] = {
        {"   ", "", "", ""},
        {"  a b  ", "a b  ", "  a b", "a b"},
        {"\t\n\v\f\rx\r\n", "x\r\n", "\t\n\v\f\rx", "x"},
        {"x", "x", "x", "x"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bytes(CAStr(c.text).TrimLeft()), c.left);
        EXPECT_EQ(Bytes(CAStr(c.text).TrimRight()), c.right);
        EXPECT_EQ(Bytes(CAStr(c.text).Trim()), c.both);
    }
    CAStr blanks("   ");
    // A string trimmed down to nothing is empty but keeps its block.
    blanks.TrimRight();
    EXPECT_FALSE(blanks.IsNull());
    EXPECT_TRUE(blanks.IsEmpty());
}

TEST(AStrEdit, ToHexWithAndWithoutBlanks) {
    CAStr spaced("\x0A\xFF", 2);
    spaced.ToHex(true);
    // With blanks each byte becomes two uppercase hex digits and a space, the last byte included,
    // so 2 bytes give 6 characters.
    EXPECT_EQ(Bytes(spaced), "0A FF ");
    EXPECT_EQ(spaced.GetLength(), 6);
    // Built with a count of 4, so the leading NUL byte is kept and becomes "00".
    CAStr packed(std::string("\x00\x0A\xFF\x7F", 4).c_str(), 4);
    packed.ToHex(false);
    EXPECT_EQ(Bytes(packed), "000AFF7F");
    EXPECT_TRUE(CAStr().ToHex(true).IsNull());
}

TEST(AStrEdit, UnescapeTable) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // \x takes exactly two hex digits of either case, and with fewer only the backslash is
    // dropped. An octal escape takes up to three digits: \1234 is \123, that is 1*64 + 2*8 + 3 =
    // 83 or 'S', followed by "4", and \18 stops at the 8. An octal value above 0xFF, as in \777,
    // leaves the digits as text. An unknown letter such as \a or \q gives the letter itself, and a
    // trailing backslash is dropped.
    const Case cases[] = {
        {R"(\x41\x4a\x4A)", "AJJ"},
        {R"(\101)", "A"},
        {R"(\7)", "\x07"},
        {R"(\xZ)", "xZ"},
        {R"(\x4)", "x4"},
        {R"(\x4Z)", "x4Z"},
        {R"(\q)", "q"},
        {"end\\", "end"},
        {R"(\\)", "\\"},
        {R"(\")", "\""},
        {R"(\a)", "a"},
        {R"(\b\f\n\r\t\v)", "\b\f\n\r\t\v"},
        {R"(\777)", "777"},
        {R"(\400)", "400"},
        {R"(\377)", "\xFF"},
        {R"(\0)", std::string(1, '\0')},
        {R"(\1234)", "S4"},
        {R"(\18)", "\x01"
                   "8"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        CAStr s(c.text.c_str());
        s.Unescape();
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
    }
}

} // namespace
