#include "connector/keys/BuildKeyEvents.h"
#include "connector/keys/SendKeyEvents.h"
#include "tests/connector/keys/FakeKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace platform::x11;

// "+X" is key X down, "-X" key X up, "~" a pause, with X in hexadecimal.
std::string Describe(std::span<const KeyEventRecord> records) {
    std::string text;
    char item[16];
    for (const KeyEventRecord& record : records) {
        if (record.virtualKey == kPauseMarker && record.flags == 0) {
            text += "~ ";
            continue;
        }
        std::snprintf(item, sizeof item, "%c%X ", record.flags == KEYEVENTF_KEYUP ? '-' : '+',
                      record.virtualKey);
        text += item;
    }
    return text;
}

std::string Build(std::string_view text, bool escapes, bool pauses = false) {
    FakeKeyboard keyboard;
    std::vector<KeyEventRecord> records(KeyEventCapacity(text.size()));
    const size_t count = BuildKeyEvents(text, records, escapes, pauses, keyboard);
    return Describe(std::span(records).first(count));
}

struct BuildCase {
    std::string_view text;
    bool escapes;
    std::string_view records;
};

TEST(BuildKeyEventsTest, TurnsCharactersAndEscapesIntoKeyEvents) {
    const BuildCase cases[] = {
        {"a", true, "+41 -41 "},
        {"A", true, "+10 +41 -41 -10 "},
        {"\\r\\n", true, "+D -D "},
        {"\\n\\r", true, "+D -D +D -D "},
        {"\\1\\2", true, "+26 -26 +28 -28 "},
        {"\\3\\4\\5\\6", true, "+25 -25 +27 -27 +21 -21 +22 -22 "},
        {"\\vx70", true, "+70 -70 "},
        {"\\vq", true, "+51 -51 "},
        {"\\x41\\t", true, "+10 +41 -41 -10 +9 -9 "},
        {"\\X41", true, "+10 +41 -41 -10 "},
        {"\\0101", true, "+10 +41 -41 -10 "},
        {"\\q", true, "+51 -51 "},
        {"\\q", false, "+DC -DC +51 -51 "},
        {"\\N", true, "+11 +D -D -11 "}, // upper-case N is the character escape LF: Ctrl+Enter
        {"\\R", true, "+D -D "},
        {"\\\\", true, "+DC -DC "},
        {"a\\", true, "+41 -41 +DC -DC "},
        {"\r\n", false, "+D -D +11 +D -D -11 "},
        {"@", true, "+10 +32 -32 -10 "},
        {"\x80", true, "+A5 +45 -45 -A5 "},
        {"\xC9", true, "+10 +A5 +45 -45 -A5 -10 "},
        {"\xCA", true, "+10 +11 +12 +45 -45 -11 -12 -10 "},
        {"\xE9", true, ""},
        {"\xEA", true, "+10 +36 -36 -10 +45 -45 "}, // the dead key first, with its own Shift
        {"\\vz", true, "+5A -5A "},
        {"", true, ""},
    };
    for (const BuildCase& c : cases) {
        EXPECT_EQ(Build(c.text, c.escapes), c.records) << c.text;
    }
}

TEST(BuildKeyEventsTest, PausesAfterEveryCharacterWhenAsked) {
    EXPECT_EQ(Build("ab", true, true), "+41 -41 ~ +42 -42 ~ ");
    EXPECT_EQ(Build("\\1", true, true), "+26 -26 ~ ");
    EXPECT_EQ(Build("\xC9", true, true), "+10 +A5 +45 -45 -A5 -10 ~ ");
    EXPECT_EQ(Build("\xEA", true, true), "+10 +36 -36 -10 +45 -45 ~ ");
}

TEST(BuildKeyEventsTest, WritesACharacterOnlyWhenAllOfItsRecordsFit) {
    FakeKeyboard keyboard;
    std::vector<KeyEventRecord> records(5, KeyEventRecord{0xFFFF, 0xFFFF});
    // "a" takes 2 records, "A" would need 4 of the 3 left: the text stops there.
    EXPECT_EQ(BuildKeyEvents("aAb", records, true, false, keyboard), 2u);
    EXPECT_EQ(records[2].virtualKey, 0xFFFFu);
    records.resize(6);
    EXPECT_EQ(BuildKeyEvents("aA", records, true, false, keyboard), 6u);
    // The dead key of e-circumflex would fit, its E no more: neither is written.
    records.assign(7, KeyEventRecord{0xFFFF, 0xFFFF});
    EXPECT_EQ(BuildKeyEvents("a\xEA", records, true, false, keyboard), 2u);
    EXPECT_EQ(records[2].virtualKey, 0xFFFFu);
}

TEST(BuildKeyEventsTest, HasRoomForTheLongestCharactersOfALongText) {
    // Shift+Ctrl+Alt characters with pauses need nine records each.
    const std::string text(1000, '\xCA');
    FakeKeyboard keyboard;
    std::vector<KeyEventRecord> records(KeyEventCapacity(text.size()));
    EXPECT_EQ(BuildKeyEvents(text, records, true, true, keyboard), 9000u);
}

TEST(SendKeyEventsTest, PlaysTheRecordsAndCountsKeyEventsWithoutPauses) {
    FakeKeyboard keyboard;
    EXPECT_EQ(SendKeyEvents("aB", true, 1, keyboard), 6);
    const std::vector<FakeKeyboard::Event> expected{{0x41, false}, {0x41, true}, {0x10, false},
                                                    {0x42, false}, {0x42, true}, {0x10, true}};
    EXPECT_EQ(keyboard.events, expected);
    // Every pause hands over what came before it; the end hands over the rest.
    EXPECT_EQ(keyboard.flushedAfter, (std::vector<size_t>{2, 6, 6}));
}

TEST(SendKeyEventsTest, WithoutDelaySendsNoPauses) {
    FakeKeyboard keyboard;
    EXPECT_EQ(SendKeyEvents("\\1\\2", true, 0, keyboard), 4);
    EXPECT_EQ(keyboard.flushedAfter, (std::vector<size_t>{4}));
}

TEST(SendKeyEventsTest, ATextWithoutKeysSendsNothing) {
    FakeKeyboard keyboard;
    EXPECT_EQ(SendKeyEvents("\\vq\xE9", false, 0, keyboard),
              6); // escapes off: \, v, q typed; e-acute has no key
    keyboard.events.clear();
    EXPECT_EQ(SendKeyEvents("\\vg\\vh", true, 5, keyboard), 4); // g and h, unreadable \v bodies dropped
    keyboard.events.clear();
    EXPECT_EQ(SendKeyEvents("\xE9\xE9", true, 5, keyboard), 0);
    EXPECT_TRUE(keyboard.events.empty());
}

} // namespace
