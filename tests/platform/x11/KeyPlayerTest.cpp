/*
 * Tests KeyPlayer's VkKeyScan against the Windows-style values it should give, and the keys it
 * sends against an X window that records them. TypeText uses VkKeyScan as a caller would: the high
 * byte says which modifiers to hold, and the low byte is the virtual key to press and release.
 * Each test sets the server's layout with setxkbmap before making the player. The typing tests
 * also make a KeyReceiver first, so that its window has the focus when the keys arrive.
 */
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"
#include "tests/platform/x11/KeyReceiver.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::x11;
using x11_test::KeyReceiver;

// Types each character of Latin-1 text as its VkKeyScan says, with the modifiers pressed around it.
void TypeText(KeyPlayer& player, const std::string& text) {
    // Pairs a modifier bit of the VkKeyScan result with the virtual key that presses it.
    struct Modifier {
        int state;
        uint16_t vk;
    };
    const Modifier modifiers[] = {
        {kKeyScanShift, VK_SHIFT}, {kKeyScanCtrl, VK_CONTROL}, {kKeyScanAltGr, VK_RMENU}};
    for (const char c : text) {
        // Casting through unsigned char keeps bytes 0x80-0xFF as Latin-1 characters: 0xE4 becomes
        // U+00E4 rather than a negative value.
        const int scan = player.VkKeyScan(static_cast<unsigned char>(c));
        ASSERT_NE(scan, -1) << c;
        for (const Modifier& modifier : modifiers) {
            if ((scan & modifier.state) != 0) {
                // Modifiers go down in the order Shift, Ctrl, AltGr before the key, and come up in
                // the same order after it.
                player.SendKey(modifier.vk, false);
            }
        }
        // 'A' scans as 0x141, so the key pressed is virtual key 0x41 with Shift held around it.
        player.SendKey(static_cast<uint16_t>(scan & 0xFF), false);
        player.SendKey(static_cast<uint16_t>(scan & 0xFF), true);
        for (const Modifier& modifier : modifiers) {
            if ((scan & modifier.state) != 0) {
                player.SendKey(modifier.vk, true);
            }
        }
    }
    player.Flush();
}

struct ScanCase {
    char32_t character;
    int scan;
};

TEST(KeyPlayerTest, ScansCharactersOfTheUsLayoutAsWindowsDoes) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    KeyPlayer player;
    ASSERT_TRUE(player.IsReady());
    // In the Windows manner, 0x100 in the high byte means Shift and 0x200 Ctrl: '@' is Shift+'2'
    // (0x132), '\n' is Ctrl+Return (0x20D), and '\x02' is Ctrl+B (0x242). 'é' has no key on us, so
    // it gives -1.
    const ScanCase cases[] = {
        {U'a', 0x41},  {U'A', 0x141},  {U'z', 0x5A},  {U'7', 0x37},  {U'@', 0x132},    {U' ', 0x20},
        {U'\r', 0x0D}, {U'\n', 0x20D}, {U'\t', 0x09}, {U'\b', 0x08}, {U'\x02', 0x242}, {U'\x03', 0x243},
        {U';', 0xBA},  {U':', 0x1BA},  {U'[', 0xDB},  {U'\\', 0xDC}, {U'\u00E9', -1},
    };
    for (const ScanCase& c : cases) {
        EXPECT_EQ(player.VkKeyScan(c.character), c.scan) << static_cast<uint32_t>(c.character);
    }
}

TEST(KeyPlayerTest, ScansTheGermanLayoutWithAltGrAndItsOwnLetters) {
    ASSERT_TRUE(x11_test::SetLayout("de"));
    KeyPlayer player;
    ASSERT_TRUE(player.IsReady());
    // Z and Y swap places, and the virtual keys follow the letters as on Windows.
    EXPECT_EQ(player.VkKeyScan(U'z'), 0x5A);
    EXPECT_EQ(player.VkKeyScan(U'y'), 0x59);
    // On de, '@' is AltGr+Q.
    EXPECT_EQ(player.VkKeyScan(U'@'), kKeyScanAltGr | 'Q');
    EXPECT_EQ(player.VkKeyScan(U'\\'), kKeyScanAltGr | 0xBD);
    EXPECT_EQ(player.VkKeyScan(U'\u00E4'), 0xDE);
    EXPECT_EQ(player.VkKeyScan(U'\u00C4'), kKeyScanShift | 0xDE);
}

TEST(KeyPlayerTest, TypesIntoTheFocusedWindowOnTheUsLayout) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    KeyReceiver receiver;
    KeyPlayer player;
    ASSERT_TRUE(player.IsReady());
    // Six characters plus eight keys make 14 presses. The receiver skips modifier keys, so the
    // Shift and AltGr presses around the characters are not counted.
    TypeText(player, "aA@z;\\");
    for (const uint16_t vk : {VK_F1, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_RETURN}) {
        player.SendKey(vk, false);
        player.SendKey(vk, true);
    }
    player.Flush();
    const auto presses = receiver.WaitForPresses(14);
    ASSERT_EQ(presses.size(), 14u);
    EXPECT_EQ(KeyReceiver::TextOf({presses.begin(), presses.begin() + 6}), "aA@z;\\");
    const unsigned long keysyms[] = {XK_F1, XK_Up, XK_Down, XK_Left, XK_Right, XK_Prior, XK_Next, XK_Return};
    for (size_t i = 0; i < std::size(keysyms); ++i) {
        EXPECT_EQ(presses[6 + i].keysym, keysyms[i]) << i;
    }
}

TEST(KeyPlayerTest, TypesAltGrCharactersAndUmlautsOnTheGermanLayout) {
    ASSERT_TRUE(x11_test::SetLayout("de"));
    KeyReceiver receiver;
    KeyPlayer player;
    ASSERT_TRUE(player.IsReady());
    // The text is Latin-1 bytes, ä as 0xE4 and Ä as 0xC4, which matches the Latin-1 text the
    // receiver records.
    TypeText(player, "@\xE4zy\\\xC4");
    EXPECT_EQ(KeyReceiver::TextOf(receiver.WaitForPresses(6)), "@\xE4zy\\\xC4");
}

} // namespace
