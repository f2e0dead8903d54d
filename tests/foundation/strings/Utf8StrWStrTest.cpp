/*
 * Checks the storage rules of CUtf8Str and CWStr. Empty and null sources give an empty but
 * non-null terminated text, counted sources keep their inner NULs, and assignment from the
 * string's own block works. The GetBuffer, ReleaseBuffer and Reserve calls must set length and
 * capacity as expected. CUtf8Str stores bytes as given, without checking that they are valid
 * UTF-8.
 */
#include "foundation/strings/Utf8Str.h"
#include "foundation/strings/WStr.h"
#include "tests/foundation/strings/StringContents.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

using plx::CUtf8Str;
using plx::CWStr;

namespace {

using string_test::Bytes;
using string_test::Units;

TEST(Utf8Str, KeepsBytesUncheckedAndGivesEmptyTextForNone) {
    const CUtf8Str invalid("\xFF\xC3(");
    EXPECT_EQ(Bytes(invalid), "\xFF\xC3(");
    for (const CUtf8Str& empty :
         {CUtf8Str(), CUtf8Str(static_cast<const char*>(nullptr)), CUtf8Str(""), CUtf8Str("abc", 0)}) {
        EXPECT_TRUE(empty.IsEmpty());
        ASSERT_NE(empty.c_str(), nullptr);
        EXPECT_STREQ(empty.c_str(), "");
    }
    const CUtf8Str counted("a\0b", 3);
    EXPECT_EQ(Bytes(counted), std::string("a\0b", 3));
    const CUtf8Str copy(counted);
    EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));
}

TEST(Utf8Str, AssignFromOwnBlockAndSelf) {
    CUtf8Str s("a\0bcdef", 7);
    // The source overlaps the destination. The counted length, not the NUL at index 1, decides how
    // much is kept.
    s.Assign(s.c_str(), 3);
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3)) << "an overlapping source keeps its NUL bytes";
    s = s;
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3));
    s.Assign(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Utf8Str, BufferFormatAndUpperCase) {
    CUtf8Str s("old");
    // GetBuffer(10) gives room for 10 chars plus the terminator, and the old "old" is already
    // gone; snprintf with 11 fills exactly that room. ReleaseBuffer without a length measures the
    // text up to its NUL.
    char* buffer = s.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], '\0');
    std::snprintf(buffer, 11, "%s", "0123456789");
    s.ReleaseBuffer();
    EXPECT_EQ(Bytes(s), "0123456789");
    // Reserve with true cuts the text down to the new size.
    ASSERT_TRUE(s.Reserve(4, true));
    EXPECT_EQ(Bytes(s), "0123");

    // The first argument is the string's own buffer, so Format must read its arguments before it
    // overwrites them.
    s.Format("%s=%d;%s", s.c_str(), 5, "\xC3\xA4");
    EXPECT_EQ(Bytes(s), "0123=5;\xC3\xA4");
    const char* noFormat = nullptr;
    s.Format(noFormat, 0);
    EXPECT_TRUE(s.IsEmpty());

    CUtf8Str upper("abc\xC3\xA4z");
    // Only ASCII letters change; the two bytes of the multibyte sequence stay as they are.
    upper.MakeUpper();
    EXPECT_EQ(Bytes(upper), "ABC\xC3\xA4Z");
}

TEST(WStr, CountedConstructionAndEmptyForms) {
    const CWStr abc(u"abc");
    EXPECT_EQ(abc.GetLength(), 3);
    EXPECT_EQ(Units(CWStr(u"abcdef", 2)), u"ab");
    EXPECT_EQ(Units(CWStr(u"a\0b", 3)), std::u16string(u"a\0b", 3));
    for (const CWStr& empty :
         {CWStr(), CWStr(static_cast<const char16_t*>(nullptr)), CWStr(u""), CWStr(u"x", 0)}) {
        EXPECT_TRUE(empty.IsEmpty());
        ASSERT_NE(empty.c_str(), nullptr);
        EXPECT_EQ(empty.c_str()[0], u'\0');
        EXPECT_EQ(empty.GetString(), empty.c_str());
    }
}

TEST(WStr, SelfAssignmentAndPartOfOwnBlock) {
    CWStr s(u"hello world");
    s = s;
    EXPECT_EQ(Units(s), u"hello world");
    s.Assign(s.c_str() + 6, 5);
    EXPECT_EQ(Units(s), u"world");
    s.Assign(s.c_str() + 1);
    EXPECT_EQ(Units(s), u"orld");
}

TEST(WStr, ReserveAndBuffer) {
    CWStr s(u"abcdef");
    ASSERT_TRUE(s.Reserve(2, true));
    EXPECT_EQ(Units(s), u"ab");
    // Reserving 50 keeps the text and sets the capacity to 50, which is the bound the later
    // ReleaseBuffer(100000) is clamped to.
    ASSERT_TRUE(s.Reserve(50, true));
    EXPECT_EQ(Units(s), u"ab");
    char16_t* buffer = s.GetBuffer(3);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], u'\0');
    buffer[0] = u'x';
    buffer[1] = u'\x263A';
    buffer[2] = u'\0';
    s.ReleaseBuffer();
    EXPECT_EQ(Units(s), u"x\x263A");
    s.ReleaseBuffer(100000);
    EXPECT_EQ(s.GetLength(), 50) << "clamped to the capacity";
    // A negative size is refused.
    EXPECT_FALSE(s.Reserve(-1, false));
}

} // namespace
