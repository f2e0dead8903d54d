#include "connector/listen/PacketText.h"
#include "platform/text/CodePageConversion.h"
#include "tests/connector/keys/FakeKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::u16string TextOf(const CPacketText& text, const std::string& packet, bool escape) {
    return text.Convert(text.Wrap(CPacketText::Escape(Bytes(packet), escape)));
}

TEST(PacketTextTest, EscapesNulBytesAndBackslashesOnlyWhenAsked) {
    const CPacketText text("", "", 0);
    EXPECT_EQ(TextOf(text, "A\0\\B"s, true), u"A\\0\\\\B");
    EXPECT_EQ(TextOf(text, "A\0\\B"s, false), u"A\0\\B"s);
}

TEST(PacketTextTest, WrapsEveryPacketInTheDecodedPrefixAndPostfix) {
    EXPECT_EQ(TextOf(CPacketText("\\x02", "\\x03", 0), "12.5", false), u"\x02"
                                                                       u"12.5\x03");
    // A prefix of backslash and zero puts a NUL character into the text.
    EXPECT_EQ(TextOf(CPacketText("\\0", "", 0), "A", false), u"\0A"s);
    EXPECT_EQ(TextOf(CPacketText("[", "\\r\\n", 0), "A", true), u"[A\r\n");
}

TEST(PacketTextTest, ConvertsTheWholePacketOnceWithTheCodePage) {
    EXPECT_EQ(TextOf(CPacketText("", "", 65001), "\xC3\xA4", false), u"\u00E4");
    // A character split by a cut is substituted, never dropped silently with the rest.
    EXPECT_EQ(TextOf(CPacketText("", "", 65001), "a\xC3", false), u"a\uFFFD");
    // The prefix, in the connector's code page, survives the conversion whole.
    const std::string prefix = *platform::Utf16ToMultiByte(65001, u"\u00E4:");
    EXPECT_EQ(TextOf(CPacketText(prefix, "", 65001), "x", false), u"\u00E4:x");
}

TEST(PacketTextTest, EveryByteSurvivesTheAnsiCodePage) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::u16string text = TextOf(CPacketText("", "", 0), all, false);
    ASSERT_EQ(text.size(), all.size());
    EXPECT_EQ(platform::Utf16ToMultiByte(0, text), all);
}

TEST(PacketTextTest, TypesThePrefixWithItsEscapesThePacketAsItIsAndThePostfix) {
    const CPacketText text("\\1", "\\r", 0);
    FakeKeyboard keyboard;
    // Up, then a, backslash, 0 typed as themselves, then Enter.
    EXPECT_EQ(text.Type(CPacketText::Escape(Bytes("a\0"s), true), keyboard), 10);
    const std::vector<uint16_t> pressed{0x26, 0x41, 0xDC, 0x30, 0x0D};
    std::vector<uint16_t> seen;
    for (const auto& event : keyboard.events) {
        if (!event.keyUp) {
            seen.push_back(event.virtualKey);
        }
    }
    EXPECT_EQ(seen, pressed);
}

} // namespace
