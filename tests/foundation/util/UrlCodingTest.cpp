/*
 * Tests plx::UrlEncode and plx::UrlDecode in their string forms and in buffer forms that take a
 * size by reference. Encoding escapes byte by byte as %XX in upper case, and with bPlus turns
 * blanks, tabs and newlines into '+'. Decoding accepts hex digits of either case and copies
 * malformed escapes literally. The buffer forms write only whole pieces; if the buffer is missing
 * or too short, they return false and report the size needed, NUL included. On success they report
 * the length written.
 */
#include "foundation/util/UrlCoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Encode(const char* text, bool bPlus) {
    plx::CAStr out;
    return plx::UrlEncode(text, out, bPlus);
}

std::string Decode(const char* text, bool bPlus) {
    plx::CUtf8Str out;
    plx::UrlDecode(text, out, bPlus);
    // GetLength() rather than the C string keeps a decoded NUL, as in "a%00b".
    return std::string(out.c_str(), static_cast<std::size_t>(out.GetLength()));
}

TEST(UrlEncodeTest, EncodesByteByByte) {
    const struct {
        const char* text;
        bool bPlus;
        const char* expected;
    } cases[] = {
        {"a b~(1)", false, "a%20b~(1)"},
        {"a b~(1)", true, "a+b~(1)"},
        {"\xE4", false, "%E4"},
        {"\t\n", true, "++"},
        {"._-$,;~()AZaz09", false, "._-$,;~()AZaz09"},
        {"+%&/?=#\x7F\xFF", true, "%2B%25%26%2F%3F%3D%23%7F%FF"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.text, c.bPlus), c.expected) << c.text;
    }
}

TEST(UrlDecodeTest, DecodesEscapesOfEitherCaseAndCopiesTheRest) {
    EXPECT_EQ(Decode("%e4%E4+%zz", true), "\xE4\xE4 %zz");
    EXPECT_EQ(Decode("a+b", false), "a+b");
    // A '%' at the end or followed by one digit is copied as it is.
    EXPECT_EQ(Decode("100%", false), "100%");
    EXPECT_EQ(Decode("%4", false), "%4");
    EXPECT_EQ(Decode("a%00b", false), std::string("a\0b", 3));
    EXPECT_EQ(Decode(nullptr, false), "");
}

TEST(UrlEncodeTest, DecodingUndoesEncodingOfEveryByte) {
    std::string all;
    // Byte 0 is left out because c_str() would end the text there.
    for (int c = 1; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    EXPECT_EQ(Decode(Encode(all.c_str(), false).c_str(), false), all);
}

TEST(UrlEncodeTest, ReportsTheSizeNeededWhenTheBufferIsTooSmall) {
    // "a%20b" needs 6 bytes with its NUL.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    int size = 4;
    EXPECT_FALSE(plx::UrlEncode("a b", buffer, size, false));
    EXPECT_EQ(size, 6);
    // Only whole pieces are written: "a" fits in front of the NUL's byte, the triple does not.
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(buffer[1], '#');

    size = 6;
    EXPECT_TRUE(plx::UrlEncode("a b", buffer, size, false));
    EXPECT_EQ(size, 5);
    EXPECT_STREQ(buffer, "a%20b");
}

TEST(UrlEncodeTest, ANullBufferOrSizeZeroOnlyMeasures) {
    int size = 100;
    EXPECT_FALSE(plx::UrlEncode("a b", nullptr, size, false));
    EXPECT_EQ(size, 6);
    char buffer[4] = "xyz";
    // Size 0 measures like a null buffer: "%41" needs 2 bytes, one letter and the NUL, and the
    // buffer keeps "xyz".
    size = 0;
    EXPECT_FALSE(plx::UrlDecode("%41", buffer, size, false));
    EXPECT_EQ(size, 2);
    EXPECT_STREQ(buffer, "xyz");
}

TEST(UrlEncodeTest, EncodesATextThatLiesInTheTargetItself) {
    plx::CAStr text("a b");
    // The text passed in is the target's own buffer; the expected result shows the whole original
    // was still encoded.
    plx::UrlEncode(text.c_str(), text, false);
    EXPECT_STREQ(text.c_str(), "a%20b");
    plx::CUtf8Str decoded("x%41");
    plx::UrlDecode(decoded.c_str(), decoded, false);
    EXPECT_STREQ(decoded.c_str(), "xA");
}

} // namespace
