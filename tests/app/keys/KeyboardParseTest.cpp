/*
 * Checks how CKeyboard turns a key-sequence text into key-down and key-up records against a fixed
 * US layout, with no X server. CUsLayout answers each byte with an optional dead key and a key
 * code that carries shift or AltGr flags. The fixture's Parse sizes a record buffer, lets
 * ParseKeySequence fill it, cuts it to the count returned and renders it with Describe, so each
 * case compares one readable string. Further tests cover the delay character, the buffer limit,
 * DecodeModifiers and ParseMethodNumber.
 */
#include "app/keys/Keyboard.h"
#include "app/keys/ModifierCode.h"
#include "platform/x11/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::x11;

// A US keyboard, fixed so that the parser is tested without an X server; 0xE9 sits on AltGr+E, as
// on layouts that have it, to show the fourth switch.
class CUsLayout final : public IKeyLayout {
public:
    // The first member is a dead key to press before the key, -1 when there is none; the second is
    // the key code, -1 when the layout has no key for the byte.
    CharacterKeys KeysOf(uint8_t c) const override {
        // E-circumflex behind a dead circumflex on Shift+6, as on layouts with dead keys.
        if (c == 0xEA) {
            return {kKeyScanShift | '6', 'E'};
        }
        return {-1, ScanOf(c)};
    }

private:
    // Builds a key code from a virtual key plus the kKeyScanShift or kKeyScanAltGr flag.
    // Lower-case letters take the upper-case code unshifted, so 'a' gives 'A' and 'A' gives Shift
    // with 'A'.
    static int ScanOf(uint8_t c) {
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 'A';
        }
        if (c >= 'A' && c <= 'Z') {
            return kKeyScanShift | c;
        }
        if (c >= '0' && c <= '9') {
            return c;
        }
        // The two strings share the key table by position: '{' sits at index 2 of shifted, so it
        // gives Shift with keys[2], 0xDB, the 219 the parse cases expect.
        const std::string plain = "-=[]\\;',./`";
        const std::string shifted = "_+{}|:\"<>?~";
        const int keys[] = {0xBD, 0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF, 0xC0};
        if (const size_t i = plain.find(static_cast<char>(c)); i != std::string::npos && c != 0) {
            return keys[i];
        }
        if (const size_t i = shifted.find(static_cast<char>(c)); i != std::string::npos && c != 0) {
            return kKeyScanShift | keys[i];
        }
        // Index i is the digit whose key types the character: '@' at index 2 gives Shift with '2'.
        const std::string digitShifted = ")!@#$%^&*(";
        if (const size_t i = digitShifted.find(static_cast<char>(c)); i != std::string::npos && c != 0) {
            return kKeyScanShift | static_cast<int>('0' + i);
        }
        switch (c) {
        case ' ':
            return VK_SPACE;
        case '\r':
            return VK_RETURN;
        case '\t':
            return VK_TAB;
        case 0xE9:
            return kKeyScanAltGr | 'E';
        // Any other byte, 0xE4 for one, has no key, and the parser drops it.
        default:
            return -1;
        }
    }
};

// "+NAME" a key down, "-NAME" a key up; "=c" the character it types, "!" the extended flag.
std::string Describe(const std::vector<KeyStrokeRecord>& records) {
    // Records are joined by single spaces, so an empty record list renders as an empty string.
    std::string text;
    for (const KeyStrokeRecord& record : records) {
        if (!text.empty()) {
            text += ' ';
        }
        text += (record.flags & kKeyUp) != 0 ? '-' : '+';
        switch (record.code) {
        case VK_SHIFT:
            text += "SHIFT";
            break;
        case VK_CONTROL:
            text += "CTRL";
            break;
        case VK_MENU:
            text += "ALT";
            break;
        case VK_RMENU:
            text += "ALTGR";
            break;
        case VK_RETURN:
            text += "ENTER";
            break;
        case kPauseKey:
            text += "PAUSE";
            break;
        default:
            // Letters and digits print as the character of their code, other codes as decimal,
            // such as 35 for End in the SHIFT+CTRL+END case.
            if ((record.code >= 'A' && record.code <= 'Z') || (record.code >= '0' && record.code <= '9')) {
                text += static_cast<char>(record.code);
            } else {
                text += std::to_string(record.code);
            }
        }
        // A carriage return is shown as CR so that the expected strings stay on one line.
        if (record.character == '\r') {
            text += "=CR";
        } else if (record.character != 0) {
            text += '=';
            text += static_cast<char>(record.character);
        }
        if ((record.flags & kKeyExtended) != 0) {
            text += '!';
        }
    }
    return text;
}

struct ParseCase {
    const char* text;
    // Base modifier switches, held around every key the text types.
    int shift;
    int alt;
    int ctrl;
    const char* expected;
};

class KeyboardParseTest : public testing::Test {
protected:
    std::string Parse(std::string_view text, int shift = 0, int alt = 0, int ctrl = 0, bool translate = true,
                      size_t capacity = 0) {
        // Without a capacity the buffer holds the most records any byte can need; a capacity lets
        // a test make it too small.
        std::vector<KeyStrokeRecord> records(capacity != 0 ? capacity
                                                           : CKeyboard::kRecordsPerByte * text.size());
        // ParseKeySequence returns how many records it wrote; the resize drops the unused tail
        // before rendering.
        records.resize(keyboard_.ParseKeySequence(text, records, translate, shift, alt, ctrl, layout_));
        return Describe(records);
    }

    CKeyboard keyboard_;
    CUsLayout layout_;
};

TEST_F(KeyboardParseTest, KeySequencesGiveTheirKeyEvents) {
    // Braces that do not hold a known key name are typed as literal characters, as {XYZ} and {}
    // show, while a known name inside them becomes that key pressed with its modifiers.
    const ParseCase cases[] = {
        {"{CTRL+V}", 0, 0, 0, "+CTRL +V -V -CTRL"},
        {"{ctrl+v}", 0, 0, 0, "+CTRL +V -V -CTRL"},
        {"{SHIFT+CTRL+END}", 0, 0, 0, "+SHIFT +CTRL +35 -35 -CTRL -SHIFT"},
        {"{XYZ}", 0, 0, 0,
         "+SHIFT +219={ -219={ -SHIFT +SHIFT +X=X -X=X -SHIFT +SHIFT +Y=Y -Y=Y -SHIFT +SHIFT +Z=Z -Z=Z "
         "-SHIFT "
         "+SHIFT +221=} -221=} -SHIFT"},
        {"{", 0, 0, 0, "+SHIFT +219={ -219={ -SHIFT"},
        {"{}", 0, 0, 0, "+SHIFT +219={ -219={ -SHIFT +SHIFT +221=} -221=} -SHIFT"},
        {"{CTRL++}", 0, 0, 0, "+CTRL +187 -187 -CTRL"},
        {"{+}", 0, 0, 0,
         "+SHIFT +219={ -219={ -SHIFT +SHIFT +187=+ -187=+ -SHIFT +SHIFT +221=} -221=} -SHIFT"},
        {"{ALT}", 0, 0, 0, "+ALT +ALT -ALT -ALT"},
        {"{F9}x", 0, 0, 0, "+120 -120 +X=x -X=x"},
        {"{NUM5}", 0, 0, 0, "+101! -101!"},
        {"{MOUSELEFT}", 0, 0, 0, "+1 -1"},
        {"{TAB+ENTER}", 0, 0, 0, "+9 -9"},
        // A character no key types drops the combination's key and its modifiers with it.
        {"{CTRL+\xE4}a", 0, 0, 0, "+A=a -A=a"},
        {"A", 0, 0, 0, "+SHIFT +A=A -A=A -SHIFT"},
        {"AB", 0, 0, 0, "+SHIFT +A=A -A=A -SHIFT +SHIFT +B=B -B=B -SHIFT"},
        {"ab", 1, 0, 0, "+SHIFT +A=a -A=a +B=b -B=b -SHIFT"},
        // A combination after a letter typed with a base modifier gets its own modifier pressed.
        {"a{CTRL+V}", 1, 0, 0, "+SHIFT +A=a -A=a +CTRL +V -V -CTRL -SHIFT"},
        {"a\r\nb", 0, 0, 0, "+A=a -A=a +ENTER=CR -ENTER=CR +B=b -B=b"},
        {"a\\r\\nb", 0, 0, 0, "+A=a -A=a +ENTER=CR -ENTER=CR +B=b -B=b"},
        {"\\n\\r", 0, 0, 0, "+ENTER=CR -ENTER=CR +ENTER=CR -ENTER=CR"},
        {"a\\qb", 0, 0, 0, "+A=a -A=a +Q=q -Q=q +B=b -B=b"},
        {"\\x41\\0102\\\\", 0, 0, 0, "+SHIFT +A=A -A=A -SHIFT +SHIFT +B=B -B=B -SHIFT +220=\\ -220=\\"},
        {"a\\", 0, 0, 0, "+A=a -A=a"},
        {"\n", 0, 0, 0, ""},
        {"065", 0, 1, 0, "+SHIFT +A=A -A=A -SHIFT"},
        {"abc", 0, 1, 0, "+ALT +A=a -A=a +B=b -B=b +C=c -C=c -ALT"},
        {"\xE9", 0, 0, 0, "+ALTGR +E=\xE9 -E=\xE9 -ALTGR"},
        // A character behind a dead key: the dead key with its own presses, then the key.
        {"\xEA", 0, 0, 0, "+SHIFT +6 -6 -SHIFT +E=\xEA -E=\xEA"},
        {"\xEA", 1, 0, 0, "+SHIFT +6 -6 +E=\xEA -E=\xEA -SHIFT"},
        {"{CTRL+\xEA}a", 0, 0, 0, "+A=a -A=a"},
        {"", 0, 0, 0, ""},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parse(c.text, c.shift, c.alt, c.ctrl), c.expected) << c.text;
    }
}

TEST_F(KeyboardParseTest, WithoutTranslationEveryByteIsACharacter) {
    EXPECT_EQ(Parse("{\\n", 0, 0, 0, false), "+SHIFT +219={ -219={ -SHIFT +220=\\ -220=\\ +N=n -N=n");
}

TEST_F(KeyboardParseTest, TheDelayCharacterPausesOnlyWhileItsSwitchIsOn) {
    keyboard_.SetDelayCharacter('~');
    keyboard_.SetDelayTime(500);
    // With the switch off, '~' is an ordinary shifted key of the layout.
    EXPECT_EQ(Parse("1~2"), "+1=1 -1=1 +SHIFT +192=~ -192=~ -SHIFT +2=2 -2=2");
    keyboard_.EnableDelayCharacter(true);
    EXPECT_EQ(Parse("1~2"), "+1=1 -1=1 +PAUSE -PAUSE +2=2 -2=2");
    // SetDelayTime and SetDelayCharacter give back the value they replace, so these calls both
    // reset the keyboard and check what it held.
    EXPECT_EQ(keyboard_.SetDelayTime(0), 500);
    EXPECT_EQ(keyboard_.SetDelayCharacter(0), '~');
}

TEST_F(KeyboardParseTest, AKeyIsWrittenOnlyWhenAllItsRecordsFit) {
    // All four modifiers around every character: ten records each, the most a byte can take.
    const std::string full = Parse("\xE9\xE9\xE9", 1, 1, 1);
    // Ten records per character: four modifier presses, the key down and up, and four releases, so
    // three characters fill 30. At capacity 29 the third character is dropped whole, leaving the
    // first 20 records.
    EXPECT_EQ(full, "+SHIFT +CTRL +ALT +ALTGR +E=\xE9 -E=\xE9 -CTRL -ALT -SHIFT -ALTGR "
                    "+SHIFT +CTRL +ALT +ALTGR +E=\xE9 -E=\xE9 -CTRL -ALT -SHIFT -ALTGR "
                    "+SHIFT +CTRL +ALT +ALTGR +E=\xE9 -E=\xE9 -CTRL -ALT -SHIFT -ALTGR");
    // One record short: the last character goes whole, and every modifier is still released.
    EXPECT_EQ(Parse("\xE9\xE9\xE9", 1, 1, 1, true, 29),
              full.substr(0, full.find("+SHIFT", full.find("+SHIFT", 1) + 1) - 1));
    // Modifiers held across characters keep room for their releases.
    EXPECT_EQ(Parse("ab", 1, 0, 0, true, 4), "+SHIFT +A=a -A=a -SHIFT");
    // Shift, the key down and up and the Shift release need four records; with three, not even the
    // first character is written.
    EXPECT_EQ(Parse("ab", 1, 0, 0, true, 3), "");
    // Both keys of a character behind a dead key fit, or neither is written.
    EXPECT_EQ(Parse("a\xEA", 0, 0, 0, true, 7), "+A=a -A=a");
}

TEST(ModifierCodeTest, CodesSelectTheirSwitches) {
    struct Case {
        int code;
        int shift, ctrl, alt;
    };
    // Only 10, 11, 12 and the pairs 21, 22, 23 and 33 turn switches on; 13, 24, 30 and negative
    // codes turn none on.
    const Case cases[] = {
        {0, 0, 0, 0},  {10, 1, 0, 0}, {11, 0, 1, 0}, {12, 0, 0, 1}, {13, 0, 0, 0}, {21, 1, 1, 0},
        {22, 1, 0, 1}, {23, 0, 1, 1}, {24, 0, 0, 0}, {30, 0, 0, 0}, {33, 1, 1, 1}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int shift = 0;
        int ctrl = 0;
        int alt = 0;
        // DecodeModifiers takes its switches in the order shift, ctrl, alt, unlike Parse, which
        // takes shift, alt, ctrl.
        DecodeModifiers(c.code, &shift, &ctrl, &alt);
        EXPECT_EQ((std::vector{shift, ctrl, alt}), (std::vector{c.shift, c.ctrl, c.alt})) << c.code;
    }
    // Switches already on stay on.
    int shift = 1;
    int ctrl = 0;
    int alt = 0;
    DecodeModifiers(12, &shift, &ctrl, &alt);
    EXPECT_EQ((std::vector{shift, ctrl, alt}), (std::vector{1, 0, 1}));
}

TEST(MethodNumberTest, OnlyAWholeNumberIsOne) {
    struct Case {
        const char* method;
        bool isNumber;
        int number;
    };
    // A leading space is accepted, but a trailing space, trailing letters or a value beyond int
    // are not; every rejected case expects number to be 0 afterwards.
    const Case cases[] = {
        {"2", true, 2},       {" 2", true, 2},           {"-1", true, -1},
        {"7", true, 7},       {"2 ", false, 0},          {"*", false, 0},
        {"", false, 0},       {" ", false, 0},           {"2x", false, 0},
        {"Editor", false, 0}, {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        int number = 0;
        EXPECT_EQ(CKeyboard::ParseMethodNumber(c.method, &number), c.isNumber) << '"' << c.method << '"';
        EXPECT_EQ(number, c.number) << c.method;
    }
}

} // namespace
