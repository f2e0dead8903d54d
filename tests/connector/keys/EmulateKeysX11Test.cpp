/*
 * Types real keys into a focused window under an X server. Each test sets the keyboard layout,
 * starts a KeyReceiver and waits for the presses it sees, then compares their keysyms or text with
 * what EmulateKeys was given. The sent count is key-down plus key-up events, with no pauses: two
 * for a plain key, four with one modifier.
 */
#include "connector/control/VarnexDispIds.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/trace/TraceLogFixture.h"
#include "tests/platform/x11/KeyReceiver.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace control_test;
using x11_test::KeyReceiver;

constexpr HRESULT kNoKeyStrokes = static_cast<HRESULT>(0x8007001D);

class EmulateKeysX11Test : public TraceLogFixture {
protected:
    // Called directly: through IDispatch a failing call hands back no count.
    HRESULT EmulateKeys(std::u16string_view text, bool escapes, LONG delayMs, LONG& keysSent) {
        ComBstr bstr(text);
        return control->EmulateKeys(bstr.Get(), escapes ? 1 : 0, delayMs, &keysSent);
    }

    ComPtr<CConnector> control = CConnector::Create();
};

TEST_F(EmulateKeysX11Test, TypesCharactersAndKeyEscapesIntoTheFocusedWindow) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    KeyReceiver receiver;
    LONG sent = 0;
    // The escape pair \r\n makes a single Enter, so ten characters and escapes give nine presses.
    ASSERT_EQ(EmulateKeys(u"aA@\\vx70\\1\\4\\r\\n\\x41\\t", true, 0, sent), S_OK);
    // a 2, A 4, @ 4, F1 2, up 2, right 2, Enter 2, A 4, Tab 2
    EXPECT_EQ(sent, 24);
    const auto presses = receiver.WaitForPresses(9);
    ASSERT_EQ(presses.size(), 9u);
    // The first three presses are compared as typed text.
    EXPECT_EQ(KeyReceiver::TextOf({presses.begin(), presses.begin() + 3}), "aA@");
    EXPECT_EQ(presses[3].keysym, static_cast<unsigned long>(XK_F1));
    EXPECT_EQ(presses[4].keysym, static_cast<unsigned long>(XK_Up));
    EXPECT_EQ(presses[5].keysym, static_cast<unsigned long>(XK_Right));
    EXPECT_EQ(presses[6].keysym, static_cast<unsigned long>(XK_Return));
    EXPECT_EQ(presses[7].text, "A");
    EXPECT_EQ(presses[8].keysym, static_cast<unsigned long>(XK_Tab));
}

// The US layout has no euro sign: the other characters are typed, and the trace names it.
TEST_F(EmulateKeysX11Test, CharactersTheLayoutLacksAreLeftOutAndTraced) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    KeyReceiver receiver;
    SetTraceLevel(3);
    LONG sent = 0;
    // Escapes are off. The euro sign reaches the keyboard as byte 0x80, as the trace line shows,
    // and adds no events, so the count of 4 is a and b alone.
    ASSERT_EQ(EmulateKeys(u"a\u20ACb", false, 0, sent), S_OK);
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(KeyReceiver::TextOf(receiver.WaitForPresses(2)), "ab");
    const auto lines = LogLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) {
                          return TextOf(line) ==
                                 "CConnector::EmulateKeys -- no key in the keyboard layout for: \x80 (0x80)";
                      }),
        1)
        << testing::PrintToString(lines);
}

TEST_F(EmulateKeysX11Test, WithoutEscapesTypesTheBackslash) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    KeyReceiver receiver;
    LONG sent = 0;
    // With escapes off, the backslash and the q are typed as two plain keys.
    ASSERT_EQ(EmulateKeys(u"\\q", false, 0, sent), S_OK);
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(KeyReceiver::TextOf(receiver.WaitForPresses(2)), "\\q");
}

TEST_F(EmulateKeysX11Test, PausesBetweenCharacters) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    KeyReceiver receiver;
    LONG sent = 0;
    // A 50 ms delay follows each character; the count of 4 leaves the pauses out.
    ASSERT_EQ(EmulateKeys(u"ab", true, 50, sent), S_OK);
    EXPECT_EQ(sent, 4);
    const auto presses = receiver.WaitForPresses(2);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(KeyReceiver::TextOf(presses), "ab");
    // The server stamps each key when it arrives: the pause lies between them (a lower bound only).
    EXPECT_GE(presses[1].time - presses[0].time, 50u);
}

TEST_F(EmulateKeysX11Test, TypesAltGrCharactersAndUmlautsOnTheGermanLayout) {
    ASSERT_TRUE(x11_test::SetLayout("de"));
    KeyReceiver receiver;
    LONG sent = 0;
    ASSERT_EQ(EmulateKeys(u"@\u00E4zy", true, 0, sent), S_OK);
    // On this layout @ needs AltGr, giving 4 events; the umlaut, z and y take two each, for 10.
    EXPECT_EQ(sent, 10);
    EXPECT_EQ(KeyReceiver::TextOf(receiver.WaitForPresses(4)), "@\xE4zy");
}

TEST_F(EmulateKeysX11Test, ATextWithoutAnyKeyMakesNoKeyStrokes) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    LONG sent = 0;
    // \v with bodies that cannot be read, and a character the US layout lacks.
    EXPECT_EQ(EmulateKeys(u"\\v\u00E9", true, 0, sent), kNoKeyStrokes);
    EXPECT_EQ(sent, -1);
}

} // namespace
