#include "tests/platform/x11/LayoutCharacters.h"

#include "tests/platform/x11/GtkReceiverProcess.h"

#include "platform/text/CodePageConversion.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace x11_test {

namespace {

// The keysym definitions of the X headers and the compose table of the locale that GTK builds
// its own from: read here as text, apart from the library the program maps keysyms and composes
// with, so that the expectation does not repeat the code under test.
constexpr const char* kKeysymDefinitions = "/usr/include/X11/keysymdef.h";
constexpr const char* kComposeTable = "/usr/share/X11/locale/en_US.UTF-8/Compose";
constexpr KeySym kUnicodeKeysymBase = 0x01000000;

// Keysyms by name, the character each stands for (by the definitions' "U+" comments; the Unicode
// keysyms stand for their own), and which are dead keys.
class KeysymNames {
public:
    KeysymNames() {
        std::ifstream in(kKeysymDefinitions);
        EXPECT_TRUE(in) << kKeysymDefinitions;
        // #define XK_EuroSign 0x20ac /* U+20AC EURO SIGN */; a parenthesised "(U+...)" marks a
        // deprecated name, which never decides the character.
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string directive;
            std::string name;
            std::string value;
            fields >> directive >> name >> value;
            if (directive != "#define" || !name.starts_with("XK_") || !value.starts_with("0x")) {
                continue;
            }
            name.erase(0, 3);
            const KeySym keysym = std::stoul(value, nullptr, 16);
            keysyms_.emplace(name, keysym);
            if (name.starts_with("dead_")) {
                deadKeys_.insert(keysym);
            }
            std::string comment;
            std::string codePoint;
            fields >> comment >> codePoint;
            if (comment == "/*" && codePoint.starts_with("U+")) {
                characters_.emplace(keysym,
                                    static_cast<char32_t>(std::stoul(codePoint.substr(2), nullptr, 16)));
            }
        }
    }

    // The keysym of a name of the compose table ("dead_acute", "a", "U0301"); NoSymbol for none.
    KeySym Named(const std::string& name) const {
        if (const auto found = keysyms_.find(name); found != keysyms_.end()) {
            return found->second;
        }
        const bool unicode = name.size() >= 5 && name.size() <= 7 && name[0] == 'U' &&
                             name.find_first_not_of("0123456789ABCDEFabcdef", 1) == std::string::npos;
        return unicode ? kUnicodeKeysymBase | std::stoul(name.substr(1), nullptr, 16) : NoSymbol;
    }
    char32_t CharacterOf(KeySym keysym) const {
        if ((keysym & 0xFF000000) == kUnicodeKeysymBase) {
            return static_cast<char32_t>(keysym & 0x00FFFFFF);
        }
        const auto found = characters_.find(keysym);
        return found != characters_.end() ? found->second : 0;
    }
    bool IsDead(KeySym keysym) const { return deadKeys_.contains(keysym); }

private:
    std::unordered_map<std::string, KeySym> keysyms_;
    std::unordered_map<KeySym, char32_t> characters_;
    std::set<KeySym> deadKeys_;
};

// The keysyms of the layout's keys that type something, with the dead keys apart.
struct LayoutKeysyms {
    std::vector<KeySym> characters;
    std::vector<KeySym> deadKeys;
};

// The core keyboard mapping has per key the columns: group 1 levels 1-2, group 2 levels 1-2,
// group 1 levels 3-4. Levels 3-4 count only when the layout has the key that reaches them.
LayoutKeysyms ReadLayout(const KeysymNames& names) {
    LayoutKeysyms layout;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        ADD_FAILURE() << "no X display";
        return layout;
    }
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1,
                                      &perKeycode);
    const int keys = maxKeycode - minKeycode + 1;
    const KeySym level3Shift = names.Named("ISO_Level3_Shift");
    bool hasLevel3 = false;
    for (int i = 0; i < keys * perKeycode; ++i) {
        hasLevel3 = hasLevel3 || map[i] == level3Shift;
    }
    std::vector<int> columns{0, 1};
    if (hasLevel3) {
        columns.insert(columns.end(), {4, 5});
    }
    for (int key = 0; key < keys; ++key) {
        for (const int column : columns) {
            if (column >= perKeycode) {
                continue;
            }
            const KeySym keysym = map[key * perKeycode + column];
            // The keypad's digits and signs depend on Num Lock; the main keys carry them too.
            if (keysym == NoSymbol || IsKeypadKey(keysym)) {
                continue;
            }
            if (names.IsDead(keysym)) {
                layout.deadKeys.push_back(keysym);
            } else if (names.CharacterOf(keysym) != 0) {
                layout.characters.push_back(keysym);
            }
        }
    }
    XFree(map);
    XCloseDisplay(display);
    return layout;
}

// The characters of one UTF-8 text.
std::u32string Utf32Of(const std::string& utf8) {
    const std::u16string utf16 = platform::MultiByteToUtf16(65001, utf8).value_or(u"");
    std::u32string text;
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size()) {
            text += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00));
        } else {
            text += unit;
        }
    }
    return text;
}

// What a dead key followed by one more key of the layout (a dead key too, pressed again) gives,
// by the compose table's lines "<dead_acute> <e> : "é" eacute". A pair that begins a longer
// sequence composes nothing by itself.
std::set<char32_t> ComposedCharacters(const KeysymNames& names, const LayoutKeysyms& layout) {
    std::ifstream in(kComposeTable);
    EXPECT_TRUE(in) << kComposeTable;
    std::map<std::pair<KeySym, KeySym>, std::u32string> pairs;
    std::set<std::pair<KeySym, KeySym>> prefixes;
    std::string line;
    while (std::getline(in, line)) {
        // <dead_acute> <e> : "é" eacute # LATIN SMALL LETTER E WITH ACUTE
        std::istringstream fields(line);
        std::vector<KeySym> keys;
        std::string token;
        while (fields >> token && token.size() > 2 && token.front() == '<' && token.back() == '>') {
            keys.push_back(names.Named(token.substr(1, token.size() - 2)));
        }
        if (token != ":" || keys.size() < 2) {
            continue;
        }
        const std::pair first(keys[0], keys[1]);
        if (keys.size() > 2) {
            prefixes.insert(first);
            continue;
        }
        std::string result;
        if (fields >> std::quoted(result)) {
            pairs[first] = Utf32Of(result);
        }
    }
    std::vector<KeySym> following = layout.characters;
    following.insert(following.end(), layout.deadKeys.begin(), layout.deadKeys.end());
    std::set<char32_t> composed;
    for (const KeySym dead : layout.deadKeys) {
        for (const KeySym key : following) {
            const auto found = pairs.find({dead, key});
            if (found != pairs.end() && !prefixes.contains(found->first) && found->second.size() == 1) {
                composed.insert(found->second[0]);
            }
        }
    }
    return composed;
}

size_t CharactersOfUtf8(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

std::string PrintableWindows1252() {
    std::string text;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (byte != 0x7F && !undefined) {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::string TypableText(std::string_view text) {
    const KeysymNames names;
    const LayoutKeysyms layout = ReadLayout(names);
    std::set<char32_t> typable = ComposedCharacters(names, layout);
    for (const KeySym keysym : layout.characters) {
        typable.insert(names.CharacterOf(keysym));
    }
    const std::u16string characters = platform::MultiByteToUtf16(1252, text).value_or(u"");
    std::u16string expected;
    for (const char16_t character : characters) {
        if (typable.contains(character)) {
            expected += character;
        }
    }
    return platform::Utf16ToMultiByte(65001, expected).value_or("");
}

void ExpectEachLayoutTypesItsCharacters(const std::function<std::string(const std::string& text)>& type) {
    const std::string table = PrintableWindows1252();
    const std::string ascii = table.substr(0, 0x7F - 0x20);
    // Checked by hand in the symbol files the server's keymap is made of (pc, the layout and
    // inet(evdev)), to hold the expectation itself to account. us has ASCII, "¦" (level 4 of the
    // key between Shift and Z, which pc gives every layout with a level-3 key) and "±" (a key of its
    // own in inet) and nothing else; the others have these among the rest, "´" and "¨" only behind
    // their dead key pressed twice.
    const struct {
        std::string layout;
        std::vector<std::string> typable;
        bool only;
    } layouts[] = {
        {"us", {"¦", "±"}, true},
        {"de", {"´", "¨", "€", "ß", "°", "é"}, false},
        {"fr", {"´", "¨", "€", "ù", "é", "²"}, false},
        {"gb", {"´", "¨", "€", "£", "¬", "é"}, false},
    };
    for (const auto& [layout, typable, only] : layouts) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(std::system(("setxkbmap -layout " + layout).c_str()), 0);
        const std::string expected = TypableText(table);
        std::string exactly = ascii;
        for (const std::string& character : typable) {
            EXPECT_NE(expected.find(character), std::string::npos) << character;
            exactly += character;
        }
        if (only) {
            EXPECT_EQ(expected, exactly);
        }
        const GtkReceiverProcess receiver("Table Receiver " + layout);
        const std::string leftOut = type(table);
        EXPECT_EQ(receiver.WaitForText(expected), expected);
        EXPECT_EQ(TypableText(leftOut), "");
        EXPECT_EQ(CharactersOfUtf8(expected) + leftOut.size(), table.size());
    }
}

} // namespace x11_test
