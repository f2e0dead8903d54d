/*
 * Tests CAStr's basic behaviour: null versus empty, counted operations that keep NUL bytes,
 * assignment and appending from the string's own block, AssignLong, Reserve and the buffer calls,
 * moves, comparison, searching and slicing. A CAStr is null when it holds no block and empty when
 * its length is 0; c_str() gives "" even for a null string. Most ways of making a string with no
 * text give a null one, while emptying a string that has a block keeps the block.
 */
#include "foundation/strings/AStr.h"
#include "tests/foundation/strings/StringContents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

using plx::CAStr;

namespace {

using string_test::Bytes;

// Every way of constructing with no text gives a null string: default, null pointer, "", a zero
// count, a null pointer with a count, and a copy of an empty string.
TEST(AStrNullAndEmpty, ConstructorsGiveNullForNoText) {
    const CAStr byDefault;
    const CAStr fromNull(static_cast<const char*>(nullptr));
    const CAStr fromEmptyText("");
    const CAStr fromZeroCount("abc", 0);
    const CAStr fromNullWithCount(nullptr, 5);
    const CAStr copyOfEmpty(fromEmptyText);
    for (const CAStr* s :
         {&byDefault, &fromNull, &fromEmptyText, &fromZeroCount, &fromNullWithCount, &copyOfEmpty}) {
        EXPECT_TRUE(s->IsNull());
        EXPECT_TRUE(s->IsEmpty());
        ASSERT_NE(s->c_str(), nullptr);
        EXPECT_STREQ(s->c_str(), "");
        EXPECT_STREQ(s->GetString(), "");
    }
}

TEST(AStrNullAndEmpty, AssigningEmptyKeepsTheBlockAndNullFreesIt) {
    CAStr s("text");
    // Assigning "" to a string that holds text empties it and keeps the block.
    s = "";
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.IsNull());
    s = "again";
    s = CAStr();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.IsNull()) << "assigning an empty CAStr empties but keeps the block";
    // Only a null pointer frees the block; after that, assigning "" leaves the string null.
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsNull());
    s = "";
    EXPECT_TRUE(s.IsNull()) << "an empty text assigned to a null string leaves it null";
}

TEST(AStrNullAndEmpty, EmptyFreesOnlyWhenAsked) {
    CAStr s("abc");
    // Empty keeps the block and sets the length to 0, while Clear(true) frees it.
    s.Empty();
    EXPECT_FALSE(s.IsNull());
    EXPECT_EQ(s.GetLength(), 0);
    s = "abc";
    s.Clear(true);
    EXPECT_TRUE(s.IsNull());
}

TEST(AStrBytes, CountedOperationsKeepNulBytes) {
    const CAStr s("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3);
    // The count keeps all 3 bytes, while c_str read as C text stops at the NUL.
    EXPECT_STREQ(s.c_str(), "a");
    const CAStr copy(s);
    EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));

    CAStr appended("x");
    // AppendChar, counted Append and += of a char each keep NUL bytes, giving 6 bytes.
    appended.AppendChar('\0');
    appended.Append("y\0z", 3);
    appended += '\0';
    EXPECT_EQ(Bytes(appended), std::string("x\0y\0z\0", 6));

    // A single NUL char gives length 1 and a non-null string, unlike the "" constructor.
    const CAStr nulChar('\0');
    EXPECT_EQ(nulChar.GetLength(), 1);
    EXPECT_FALSE(nulChar.IsNull());
}

TEST(AStrBytes, CountMinusOneMeasuresTheText) {
    // A count of -1 measures up to the first NUL, so the text after it is dropped.
    const CAStr s("hello", -1);
    EXPECT_EQ(s.GetLength(), 5);
    CAStr t;
    t.Assign("wor\0ld", -1);
    EXPECT_EQ(Bytes(t), "wor");
}

TEST(AStrSelfReference, AssignAndAppendFromOwnBlock) {
    CAStr s("ab");
    s += s;
    EXPECT_EQ(Bytes(s), "abab");
    // Appends "ba", the two bytes from offset 1 of "abab", read from the block being extended.
    s.Append(s.c_str() + 1, 2);
    EXPECT_EQ(Bytes(s), "ababba");
    // Takes three bytes from offset 2 of "ababba", giving "abb".
    s.Assign(s.c_str() + 2, 3);
    EXPECT_EQ(Bytes(s), "abb");
    s = s;
    EXPECT_EQ(Bytes(s), "abb");
    s = s.c_str() + 1;
    EXPECT_EQ(Bytes(s), "bb");
}

// A null pointer, a zero count or an empty CAStr appends nothing, and the string stays null.
TEST(AStrAppend, NullAndZeroCountAppendNothing) {
    CAStr s;
    s.Append(nullptr);
    s.Append("abc", 0);
    EXPECT_TRUE(s.IsNull());
    s += CAStr();
    EXPECT_TRUE(s.IsNull());
    s += "x";
    // operator+ builds a new string and leaves s as "x".
    const CAStr joined = s + "y" + CAStr("z");
    EXPECT_EQ(Bytes(joined), "xyz");
    EXPECT_EQ(Bytes(s), "x");
}

TEST(AStrAssign, AssignLongGivesDecimal) {
    CAStr s;
    for (const auto& [value, text] : {std::pair{0, "0"},
                                      {-42, "-42"},
                                      {2147483647, "2147483647"},
                                      {static_cast<int>(-2147483647 - 1), "-2147483648"}}) {
        s.AssignLong(value);
        EXPECT_EQ(Bytes(s), text);
    }
}

TEST(AStrBuffer, ReserveKeepsOrDiscards) {
    CAStr s("abcdef");
    // Reserve with true cuts the text to the new size when it is shorter and keeps it when the
    // size is larger.
    ASSERT_TRUE(s.Reserve(3, true));
    EXPECT_EQ(Bytes(s), "abc");
    ASSERT_TRUE(s.Reserve(100, true));
    EXPECT_EQ(Bytes(s), "abc");
    // Reserve with false discards the text but keeps a block; a negative size fails.
    ASSERT_TRUE(s.Reserve(10, false));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.IsNull());
    EXPECT_FALSE(s.Reserve(-1, true));
}

TEST(AStrBuffer, GetBufferAndReleaseBuffer) {
    CAStr s("old");
    char* buffer = s.GetBuffer(8);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], '\0') << "GetBuffer discards the old text";
    // GetBuffer(8) leaves room for 8 characters and a NUL, so snprintf is given 9.
    std::snprintf(buffer, 9, "%s", "written");
    // With no count, ReleaseBuffer measures the text up to its NUL.
    s.ReleaseBuffer();
    EXPECT_EQ(Bytes(s), "written");
    CAStr fresh;
    std::memcpy(fresh.GetBuffer(4), "wxyz", 4);
    fresh.ReleaseBuffer(2);
    EXPECT_EQ(Bytes(fresh), "wx");
    // The bytes "yz" are still in the block, so the length returns to the 4 that GetBuffer gave.
    fresh.ReleaseBuffer(1000);
    EXPECT_EQ(fresh.GetLength(), 4) << "a count beyond the block is clamped to the capacity";
    CAStr none;
    // ReleaseBuffer on a string with no block leaves the length 0.
    none.ReleaseBuffer(5);
    EXPECT_EQ(none.GetLength(), 0);
}

TEST(AStrMove, MovedFromStringIsNull) {
    CAStr emptyNotNull("x");
    emptyNotNull.Empty();
    // Moving from an empty string gives a null one, as copying does.
    const CAStr movedEmpty(std::move(emptyNotNull));
    EXPECT_TRUE(movedEmpty.IsNull()) << "as with a copy, an empty source gives a null string";
    CAStr a("moved");
    CAStr b(std::move(a));
    EXPECT_EQ(Bytes(b), "moved");
    EXPECT_TRUE(a.IsNull()); // NOLINT(bugprone-use-after-move): the state is documented
    CAStr c("other");
    c = std::move(b);
    EXPECT_EQ(Bytes(c), "moved");
}

// Expected results are -1, 0 or 1, so Compare and CompareNoCase give the sign only.
struct CompareCase {
    const char* own;
    const char* other;
    int compare;
    int compareNoCase;
};

TEST(AStrCompare, CompareAndCompareNoCaseTable) {
    // A null other compares like "". Bytes compare as unsigned, so 0xE4 sorts after 'a'.
    // CompareNoCase folds ASCII letters to lower case: '_' (0x5F) sorts after 'A' (0x41) with case
    // but before 'a' (0x61) without it. Bytes above 0x7F are not folded.
    const CompareCase cases[] = {
        {"", "", 0, 0},           {"", "x", -1, -1},     {"", nullptr, 0, 0},
        {"a", nullptr, 1, 1},     {"abc", "abc", 0, 0},  {"abc", "abd", -1, -1},
        {"abd", "abc", 1, 1},     {"ABC", "abc", -1, 0}, {"abc", "abcdef", -1, -1},
        {"\xE4", "a", 1, 1},      {"a", "\xE4", -1, -1}, {"_", "A", 1, -1},
        {"\xC4", "\xE4", -1, -1},
    };
    for (const auto& c : cases) {
        const CAStr s(c.own);
        EXPECT_EQ(s.Compare(c.other), c.compare) << c.own << " vs " << (c.other ? c.other : "(null)");
        EXPECT_EQ(s.CompareNoCase(c.other), c.compareNoCase)
            << c.own << " vs " << (c.other ? c.other : "(null)");
    }
}

TEST(AStrCompare, CompareOfStringsIsFullEquality) {
    EXPECT_NE(CAStr("abc").Compare(CAStr("abcdef")), 0);
    EXPECT_EQ(CAStr("abc").Compare(CAStr("abc")), 0);
    // A null CAStr equals an empty one.
    EXPECT_EQ(CAStr().Compare(CAStr("")), 0);
    const CAStr s("same");
    EXPECT_EQ(s.Compare(s.c_str()), 0);
}

TEST(AStrCompare, CompareNTable) {
    struct Case {
        const char* own;
        const char* other;
        int n;
        int expected;
    };
    // With n = -1, "abc" against "abcdef" and the reverse both give 0, so only the shorter text's
    // length is compared; with n = 2, "abc" and "abd" agree on "ab".
    const Case cases[] = {
        {"abc", "abcdef", -1, 0}, {"abcdef", "abc", -1, 0}, {"abc", "abd", -1, -1}, {"abc", "abd", 2, 0},
        {"", "x", 1, -1},         {"", "x", 0, 0},          {"a", "x", 0, 1},       {"", nullptr, -1, 0},
        {"a", nullptr, -1, 1},    {"b", "a", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CAStr(c.own).CompareN(c.other, c.n), c.expected) << c.own << " n=" << c.n;
    }
}

TEST(AStrCompare, EqualityAndEndsWith) {
    // A null string equals both nullptr and "", but a non-null one never equals nullptr.
    EXPECT_TRUE(CAStr() == nullptr);
    EXPECT_TRUE(CAStr() == "");
    EXPECT_TRUE(CAStr("x") == "x");
    EXPECT_FALSE(CAStr("x") == nullptr);
    EXPECT_TRUE(CAStr("x") != "y");

    const CAStr file("name.DKI");
    EXPECT_TRUE(file.EndsWith(".DKI"));
    // A null or empty suffix always matches, matching is case-sensitive, and a suffix longer than
    // the text never matches.
    EXPECT_TRUE(file.EndsWith(nullptr));
    EXPECT_TRUE(file.EndsWith(""));
    EXPECT_FALSE(file.EndsWith(".dki"));
    EXPECT_FALSE(file.EndsWith("long name.DKI"));
    EXPECT_FALSE(CAStr().EndsWith("x"));
}

TEST(AStrSearch, FindReturnsPointerIntoOwnText) {
    const CAStr s("abcabc");
    // Find returns a pointer into the string's own text, not an index.
    EXPECT_EQ(s.Find("bc"), s.c_str() + 1);
    EXPECT_EQ(s.Find("bc", 2), s.c_str() + 4);
    // A start at or past the length gives null, as do an empty or null pattern and a null string.
    EXPECT_EQ(s.Find("bc", -5), s.c_str() + 1) << "a negative start counts as 0";
    EXPECT_EQ(s.Find("bc", 6), nullptr);
    EXPECT_EQ(s.Find("bc", 60), nullptr);
    EXPECT_EQ(s.Find("zz"), nullptr);
    EXPECT_EQ(s.Find(""), nullptr);
    EXPECT_EQ(s.Find(nullptr), nullptr);
    EXPECT_EQ(CAStr().Find("a"), nullptr);
}

TEST(AStrSearch, FindOneOf) {
    const CAStr s("key=value;x");
    // FindOneOf returns the index of the first character in the set: '=' at 3 comes before ';' at
    // 9.
    EXPECT_EQ(s.FindOneOf(";="), 3);
    EXPECT_EQ(s.FindOneOf("#"), -1);
    EXPECT_EQ(s.FindOneOf(nullptr), -1);
    EXPECT_EQ(CAStr().FindOneOf("a"), -1);
}

TEST(AStrSlice, LeftRightMidTable) {
    const CAStr abc("abc");
    struct Case {
        CAStr result;
        const char* expected; // null: a null string
    };
    // A count of 0 or less, or a start at or past the length, gives a null string, never an empty
    // one. Counts past the end are cut to the length, and a negative start counts from 0, so
    // Mid(-2, 1) gives "a". Mid with one argument takes the rest.
    const Case cases[] = {
        {abc.Left(-1), nullptr},  {abc.Left(0), nullptr},    {abc.Left(2), "ab"},    {abc.Left(10), "abc"},
        {abc.Right(-1), nullptr}, {abc.Right(1), "c"},       {abc.Right(10), "abc"}, {abc.Mid(5, 2), nullptr},
        {abc.Mid(1, 10), "bc"},   {abc.Mid(1, 1), "b"},      {abc.Mid(0, 3), "abc"}, {abc.Mid(3, 1), nullptr},
        {abc.Mid(-2, 1), "a"},    {abc.Mid(1, -1), nullptr}, {abc.Mid(1), "bc"},     {abc.Mid(3), nullptr},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].expected == nullptr) {
            EXPECT_TRUE(cases[i].result.IsNull()) << "case " << i;
        } else {
            EXPECT_EQ(Bytes(cases[i].result), cases[i].expected) << "case " << i;
        }
    }
    // Slicing leaves the source string unchanged.
    EXPECT_EQ(Bytes(abc), "abc");
}

TEST(AStrSlice, SlicesKeepNulBytes) {
    const CAStr s("a\0b\0c", 5);
    // Mid and Right copy by count, so NUL bytes inside the slice are kept.
    EXPECT_EQ(Bytes(s.Mid(1, 3)), std::string("\0b\0", 3));
    EXPECT_EQ(Bytes(s.Right(2)), std::string("\0c", 2));
}

} // namespace
