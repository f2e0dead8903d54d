/*
 * Checks ComposeTraceLine with a fixed stamp so that whole lines can be compared: the fixed-width
 * tag and code fields, the caps on hex dumps and copied text, NUL handling and a null text. The
 * two arguments after the text are a length, where -1 means up to the NUL, and whether to dump the
 * bytes as hex.
 */
#include "connector/trace/TraceLine.h"
#include "connector/trace/TraceLog.h"
#include "connector/trace/TraceTypes.h"
#include "tests/connector/trace/TraceLogFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kStamp = "(12:34:56.789)";

// What follows the stamp, the blank, the tag and the code field.
std::string DataPart(const std::string& line) {
    // The prefix is 14 + 1 + 8 + 12 = 35 characters; a length of size - 36 also drops the trailing
    // newline.
    return line.substr(std::string(kStamp).size() + 1 + 8 + 12, line.size() - 36);
}

TEST(TraceLine, TagsAndCodeFieldsHaveFixedWidths) {
    struct Case {
        int32_t type;
        int32_t code;
        const char* expected;
    };
    // Tags are padded to 8 characters and the code field to 12. A zero code on an Info line leaves
    // the field blank; a nonzero code shows as eight lowercase hex digits.
    const Case cases[] = {
        {eTraceError, static_cast<int32_t>(0x80070015), "(12:34:56.789) Error   (80070015): text\n"},
        {eTraceInfo, 0, "(12:34:56.789) Info              : text\n"},
        {eTraceDevError, static_cast<int32_t>(0x8000FFFF), "(12:34:56.789) DevError(8000ffff): text\n"},
        {eTraceDevInfo, 0x5a, "(12:34:56.789) DevInfo (0000005a): text\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeTraceLine(kStamp, c.type, c.code, "text", -1, false), c.expected) << c.type;
    }
}

// Each byte becomes two hex digits and a blank, so 1362 bytes fill 4086 characters, the same cap
// as copied text; one byte more gives those same 4086 characters followed by "...".
TEST(TraceLine, HexDumpIsCappedAt1362Bytes) {
    const std::string bytes(1363, '\xab');
    const std::string whole = DataPart(ComposeTraceLine(kStamp, eTraceInfo, 0, bytes.data(), 1362, true));
    EXPECT_EQ(whole.size(), 1362u * 3);
    EXPECT_EQ(whole.substr(whole.size() - 3), "ab ");

    const std::string cut = DataPart(ComposeTraceLine(kStamp, eTraceInfo, 0, bytes.data(), 1363, true));
    EXPECT_EQ(cut, whole + "...");
}

TEST(TraceLine, HexDumpShowsEveryByteIncludingNul) {
    const char bytes[] = {'\x00', '\x0a', '\xff', 'A'};
    EXPECT_EQ(DataPart(ComposeTraceLine(kStamp, eTraceDevInfo, 0, bytes, 4, true)), "00 0a ff 41 ");
    EXPECT_EQ(DataPart(ComposeTraceLine(kStamp, eTraceDevInfo, 0, bytes, 0, true)), "");
    // Length -1 dumps up to the terminating NUL.
    EXPECT_EQ(DataPart(ComposeTraceLine(kStamp, eTraceDevInfo, 0, "AB", -1, true)), "41 42 ");
}

TEST(TraceLine, CopiedTextIsCappedAt4086BytesAndEndsAtNul) {
    const std::string text(5000, 'x');
    EXPECT_EQ(DataPart(ComposeTraceLine(kStamp, eTraceInfo, 0, text.c_str(), 5000, false)),
              std::string(4086, 'x'));
    // Only an explicit length is capped: with -1, all 5000 characters are copied.
    EXPECT_EQ(DataPart(ComposeTraceLine(kStamp, eTraceInfo, 0, text.c_str(), -1, false)), text);
    EXPECT_EQ(DataPart(ComposeTraceLine(kStamp, eTraceInfo, 0, "abc\0def", 7, false)), "abc");
    EXPECT_EQ(DataPart(ComposeTraceLine(kStamp, eTraceInfo, 0, "abcdef", 2, false)), "ab");
}

TEST(TraceLine, NullTextGivesAnEmptyDataPart) {
    EXPECT_EQ(ComposeTraceLine(kStamp, eTraceInfo, 0, nullptr, -1, true),
              "(12:34:56.789) Info              : \n");
}

TEST(TraceLine, TimeStampHasHoursMinutesSecondsAndMilliseconds) {
    const std::string stamp = FormatTraceTime();
    EXPECT_TRUE(TraceLogFixture::IsTimeStamp(stamp)) << stamp;
}

} // namespace
