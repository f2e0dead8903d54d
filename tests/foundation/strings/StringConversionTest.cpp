/*
 * Checks conversions among ANSI (CAStr), UTF-8 (CUtf8Str) and UTF-16 (CWStr) strings, made through
 * constructors, assignment and the plx conversion functions. Tests that depend on the code page
 * set it for their own scope with ScopedAnsiCodePage, so the results do not depend on the
 * machine's setting. Expectations compare whole byte or unit contents through Bytes and Units, so
 * a lost or extra NUL shows up as a difference.
 */
#include "foundation/strings/AStr.h"
#include "foundation/strings/CodePage.h"
#include "foundation/strings/Utf8Str.h"
#include "foundation/strings/WStr.h"
#include "platform/text/AnsiCodePage.h"
#include "tests/foundation/strings/StringContents.h"
#include "tests/support/ScopedAnsiCodePage.h"

#include <gtest/gtest.h>

#include <string>

using plx::CAStr;
using plx::CUtf8Str;
using plx::CWStr;

namespace {

using string_test::Bytes;
using string_test::Units;
using testing_support::ScopedAnsiCodePage;

TEST(StringConversion, EveryWindows1252ByteRoundTripsThroughUtf16AndUtf8) {
    const ScopedAnsiCodePage cp1252(1252);
    ASSERT_TRUE(cp1252.Ok());
    // Byte 0 is left out because, as a one-char text, it would end the string at once. Every other
    // byte must give exactly one UTF-16 unit and come back unchanged through both the wide route
    // and the UTF-8 route.
    for (int b = 1; b < 256; ++b) {
        const CAStr ansi(static_cast<char>(b));
        const CWStr wide(ansi);
        ASSERT_EQ(wide.GetLength(), 1) << b;
        // A CAStr built from the char16_t pointer converts the unit back to ANSI.
        EXPECT_EQ(Bytes(CAStr(wide.c_str())), Bytes(ansi)) << b;
        const CUtf8Str utf8(ansi);
        CAStr back;
        back = utf8;
        EXPECT_EQ(Bytes(back), Bytes(ansi)) << b;
    }
    // The third of the five bytes, 0x8F, must become the unit of the same value rather than a
    // substitute.
    EXPECT_EQ(CWStr("\x81\x8D\x8F\x90\x9D").c_str()[2], u'\x8F');
    EXPECT_EQ(CWStr("\x80").c_str()[0], u'\x20AC');
}

TEST(StringConversion, AnsiUtf8AndBack) {
    const ScopedAnsiCodePage cp1252(1252);
    const CUtf8Str utf8(CAStr("\xE4"));
    // The single ANSI byte 0xE4 becomes the two UTF-8 bytes C3 A4, and it comes back as one byte.
    EXPECT_EQ(Bytes(utf8), "\xC3\xA4");
    EXPECT_EQ(Bytes(CAStr(utf8)), "\xE4");
    CUtf8Str euro;
    euro = CAStr("Gr\xF6\xDF"
                 "e \x80");
    EXPECT_EQ(Bytes(euro), "Gr\xC3\xB6\xC3\x9F"
                           "e \xE2\x82\xAC");
    EXPECT_EQ(Bytes(CAStr(CUtf8Str("\xE2\x82\xAC"))), "\x80");
}

// Bad input is replaced one character at a time, so its neighbours survive. A bad UTF-8 byte
// becomes U+FFFD, a character with no ANSI byte becomes '?', and a lone surrogate becomes '?' in
// ANSI and the three UTF-8 bytes of U+FFFD in UTF-8.
TEST(StringConversion, BadInputIsSubstitutedNeverEmptied) {
    const ScopedAnsiCodePage cp1252(1252);
    EXPECT_EQ(Units(CWStr(CUtf8Str("a\xFF"
                                   "b"))),
              u"a\xFFFD"
              u"b");
    EXPECT_EQ(Bytes(CAStr(u"x\x263Ay")), "x?y") << "a character Windows-1252 lacks";
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(Bytes(CAStr(loneSurrogate)), "a?b");
    EXPECT_EQ(Bytes(CUtf8Str(CWStr(loneSurrogate))), "a\xEF\xBF\xBD"
                                                     "b");
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(Bytes(CUtf8Str(CWStr(pair))), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Units(CWStr(CUtf8Str("\xF0\x9F\x98\x80"))), std::u16string(pair));
}

TEST(StringConversion, EmptyAndNullSources) {
    EXPECT_EQ(CWStr("abc").GetLength(), 3);
    for (const CWStr& empty :
         {CWStr(static_cast<const char*>(nullptr)), CWStr(""), CWStr(CAStr()), CWStr(CUtf8Str())}) {
        EXPECT_EQ(empty.GetLength(), 0);
        EXPECT_EQ(empty.c_str()[0], u'\0');
    }
    CAStr target("keep the block");
    // Assigning an empty wide string leaves the target empty but not null.
    target = CWStr();
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_FALSE(target.IsNull());
    target.SetFromWide(nullptr);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_TRUE(CAStr(static_cast<const char16_t*>(nullptr)).IsEmpty());
    CUtf8Str utf8("text");
    utf8 = CWStr();
    EXPECT_TRUE(utf8.IsEmpty());
}

TEST(StringConversion, WideToNarrowEndsAtTheFirstZeroUnit) {
    // The source has five units with a zero in the middle. The ANSI conversion stops at that zero,
    // which gives "ab".
    const CWStr wide(u"ab\0cd", 5);
    ASSERT_EQ(wide.GetLength(), 5);
    CAStr narrow;
    narrow = wide;
    EXPECT_EQ(Bytes(narrow), "ab");
}

TEST(StringConversion, ConversionReplacesTheTargetsText) {
    CWStr wide(u"a much longer text than what follows");
    wide = "xy";
    EXPECT_EQ(Units(wide), u"xy");
    wide = CUtf8Str("\xC3\xA4");
    EXPECT_EQ(Units(wide), u"\xE4");
    CAStr narrow("long old text");
    narrow = CWStr(u"new");
    EXPECT_EQ(Bytes(narrow), "new");
}

TEST(StringConversion, DoubleByteAnsiCodePageConvertsWholeWords) {
    const ScopedAnsiCodePage cp932(932);
    ASSERT_TRUE(cp932.Ok());
    const CWStr japanese(u"\x65E5\x672C\x8A9E"); // "Japanese language" in three characters
    CAStr ansi;
    ansi = japanese;
    // Under code page 932 each of the three characters takes two bytes, six in all. In UTF-8 each
    // takes three bytes, nine in all.
    EXPECT_EQ(Bytes(ansi), "\x93\xFA\x96\x7B\x8C\xEA");
    EXPECT_EQ(Units(CWStr(ansi)), Units(japanese));
    EXPECT_EQ(Bytes(CUtf8Str(ansi)), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
}

TEST(CodePageFunctions, TerminateAndRefuseTooSmallOutput) {
    char narrow[4] = {'x', 'x', 'x', 'x'};
    // The size counts the terminator: "abc" needs 4 and returns 4, while "abcd" would need 5, so a
    // size of 4 gives 0.
    EXPECT_EQ(plx::WideToAnsi(narrow, u"abc", 4), 4);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(plx::WideToAnsi(narrow, u"abcd", 4), 0);
    EXPECT_EQ(plx::WideToUtf8(narrow, u"abc", 0), 0);
    char16_t wide[3];
    // One UTF-16 unit plus the terminator gives a result of 2.
    EXPECT_EQ(plx::Utf8ToWide(wide, "\xC3\xA4", 3), 2);
    EXPECT_EQ(wide[0], u'\xE4');
    EXPECT_EQ(wide[1], u'\0');
    // "abc" needs 4 units, so a size of 3 gives 0.
    EXPECT_EQ(plx::AnsiToWide(wide, "abc", 3), 0);
}

} // namespace
