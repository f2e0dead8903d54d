/*
 * Tests CAStr::Format and FormatV and the helpers in FormatSupport: GetFormattedLength,
 * SafeVsnprintf and IsOverlapping. The variadic wrappers at the top turn test arguments into the
 * va_list these functions take. Cases cover the conversions in use, output with no length limit,
 * arguments and formats that point into the target string, null and empty formats, and a NUL
 * written by %c.
 */
#include "foundation/strings/AStr.h"
#include "foundation/strings/FormatSupport.h"
#include "tests/foundation/strings/StringContents.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>

using plx::CAStr;

namespace {

using string_test::Bytes;

int FormattedLength(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int length = plx::GetFormattedLength(fmt, args);
    va_end(args);
    return length;
}

int SafeFormat(char* buf, int n, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int result = plx::SafeVsnprintf(buf, n, fmt, args);
    va_end(args);
    return result;
}

// Measures and formats from one argument list, as FormatV does, to show the list is not consumed.
std::string MeasureThenFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The length counts the terminating NUL, so it is also the buffer size SafeVsnprintf needs.
    const int size = plx::GetFormattedLength(fmt, args);
    std::string out(static_cast<std::size_t>(size), '?');
    const int written = plx::SafeVsnprintf(out.data(), size, fmt, args);
    va_end(args);
    // SafeVsnprintf returns -1 when the text does not fit, which gives an empty result; otherwise
    // the resize drops the slot the NUL took.
    out.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
    return out;
}

// Hands FormatV a caller's va_list, and below a null format.
void FormatThrough(CAStr& target, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    target.FormatV(fmt, args);
    va_end(args);
}

TEST(AStrFormat, ConversionsTheProgramUses) {
    struct Case {
        std::string result;
        const char* expected;
    };
    CAStr s;
    // All cases format into the same s in turn, and Bytes copies each result before the next
    // Format overwrites it.
    const Case cases[] = {
        {Bytes(s.Format("%s-%d", "abc", 42)), "abc-42"},
        {Bytes(s.Format("%li", static_cast<long>(-7))), "-7"},
        {Bytes(s.Format("%08lX", static_cast<unsigned long>(static_cast<uint32_t>(0x80070005)))), "80070005"},
        {Bytes(s.Format("(%02d:%02d:%02d.%03u)", 1, 2, 3, 4u)), "(01:02:03.004)"},
        {Bytes(s.Format("%.10e", 1.0)), "1.0000000000e+00"},
        {Bytes(s.Format("%f", 1e300)).substr(0, 4), "1000"},
        {Bytes(s.Format("%5s|%-5s|", "ab", "cd")), "   ab|cd   |"},
        {Bytes(s.Format("%c%%%x", 'A', 255u)), "A%ff"},
        {Bytes(s.Format("%lld %zu %o", 1234567890123LL, static_cast<std::size_t>(9), 8u)),
         "1234567890123 9 10"},
        {Bytes(s.Format("%*d|%.*s", 4, 7, 2, "xyz")), "   7|xy"},
        {Bytes(s.Format("Filename: %s Line: %i Column: %i\nExtra Info: %s\nEND\n", "a.xml", 3, 9, "bad")),
         "Filename: a.xml Line: 3 Column: 9\nExtra Info: bad\nEND\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(AStrFormat, LongOutputIsNeverCut) {
    const std::string big(5000, 'q');
    CAStr s;
    // 5002 characters of output, all kept.
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(Bytes(s), "<" + big + ">");
}

TEST(AStrFormat, ArgumentsAndFormatMayPointIntoTheString) {
    CAStr s("abc");
    // The arguments point into s and the result holds them, so they are read before s is
    // overwritten.
    s.Format("%s-%s-%s", s.c_str(), s.c_str(), "tail");
    EXPECT_EQ(Bytes(s), "abc-abc-tail");
    CAStr own("no conversions here");
    // The format string is s's own text.
    own.Format(own.c_str(), 0);
    EXPECT_EQ(Bytes(own), "no conversions here");
    CAStr grow("x");
    for (int i = 0; i < 5; ++i) {
        // Each round doubles the length: 1, 2, 4, 8, 16, 32.
        grow.Format("%s%s", grow.c_str(), grow.c_str());
    }
    EXPECT_EQ(grow.GetLength(), 32);
}

TEST(AStrFormat, NullFormatEmptiesAndEmptyFormatGivesEmptyText) {
    CAStr s("text");
    // A null format empties the string but keeps its block.
    FormatThrough(s, nullptr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.IsNull());
    CAStr t;
    const char* emptyFormat = "";
    t.Format(emptyFormat, 0);
    EXPECT_TRUE(t.IsEmpty());
}

TEST(AStrFormat, EmbeddedNulFromCharConversionIsKept) {
    CAStr s;
    // %c with 0 writes a NUL byte that stays part of the length, 3 in all.
    s.Format("a%cb", 0);
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3));
}

TEST(FormatSupport, GetFormattedLengthIsExactSizeWithNul) {
    // A null format measures 0; "" measures 1 for its NUL; "abc-42" is 6 characters plus 1;
    // "1.0000000000e+00" is 16 plus 1.
    EXPECT_EQ(FormattedLength(nullptr), 0);
    EXPECT_EQ(FormattedLength(""), 1);
    EXPECT_EQ(FormattedLength("%s-%d", "abc", 42), 7);
    EXPECT_EQ(FormattedLength("%.10e", 1.0), 17);
    EXPECT_EQ(MeasureThenFormat("%s=%d %s", "key", 12, "tail"), "key=12 tail");
}

TEST(FormatSupport, SafeVsnprintfReportsCutText) {
    char buf[8];
    // Eight bytes hold seven characters and the NUL, so the count 7 comes back.
    EXPECT_EQ(SafeFormat(buf, 8, "%s", "1234567"), 7);
    EXPECT_STREQ(buf, "1234567");
    // Text that does not fit gives -1, but the buffer still holds the cut text ending in a NUL.
    EXPECT_EQ(SafeFormat(buf, 8, "%s", "12345678"), -1);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(SafeFormat(buf, 3, "%d", 123456), -1);
    EXPECT_STREQ(buf, "12");
    // A null buffer, a zero size or a null format each give -1.
    EXPECT_EQ(SafeFormat(nullptr, 8, "x"), -1);
    EXPECT_EQ(SafeFormat(buf, 0, "x"), -1);
    const char* noFormat = nullptr;
    EXPECT_EQ(SafeFormat(buf, 8, noFormat), -1);
}

TEST(FormatSupport, IsOverlappingTable) {
    char memory[32];
    const char* block = memory + 10; // a block of 10 bytes inside a larger array
    struct Case {
        const void* src;
        std::size_t srcSize;
        bool expected;
    };
    // The block spans memory + 10 up to memory + 20. A source reaching into it counts, and so does
    // one that starts right at its end, memory + 20; sources wholly before it or from memory + 21
    // on do not.
    const Case cases[] = {
        {block, 1, true},       {block + 9, 5, true}, {block + 10, 1, true},   {memory + 8, 3, true},
        {memory + 8, 20, true}, {memory, 5, false},   {memory + 21, 5, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(plx::IsOverlapping(block, 10, cases[i].src, cases[i].srcSize), cases[i].expected)
            << "case " << i;
    }
    // A null pointer on either side is never an overlap.
    EXPECT_FALSE(plx::IsOverlapping(nullptr, 10, block, 1));
    EXPECT_FALSE(plx::IsOverlapping(block, 10, nullptr, 1));
}

} // namespace
