#include "tests/platform/x11/LayoutCharacters.h"

#include "tests/platform/x11/GtkReceiverProcess.h"

#include "platform/text/CodePageConversion.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace x11_test {

namespace {

// The keysyms of the layout's keys that type something, with the dead keys apart.
struct LayoutKeysyms {
    std::vector<KeySym> characters;
    std::vector<KeySym> deadKeys;
};

bool IsDeadKeysym(KeySym keysym) {
    return keysym >= XK_dead_grave && keysym <= XK_dead_longsolidusoverlay;
}

// The core keyboard mapping has per key the columns: group 1 levels 1-2, group 2 levels 1-2,
// group 1 levels 3-4. Levels 3-4 count only when the layout has the key that reaches them.
LayoutKeysyms ReadLayout() {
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
    bool hasLevel3 = false;
    for (int i = 0; i < keys * perKeycode; ++i) {
        hasLevel3 = hasLevel3 || map[i] == XK_ISO_Level3_Shift;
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
            if (IsDeadKeysym(keysym)) {
                layout.deadKeys.push_back(keysym);
            } else if (xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym)) != 0) {
                layout.characters.push_back(keysym);
            }
        }
    }
    XFree(map);
    XCloseDisplay(display);
    return layout;
}

std::set<char32_t> ComposedCharacters(const LayoutKeysyms& layout) {
    std::set<char32_t> composed;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_compose_table* table =
        xkb_compose_table_new_from_locale(context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    EXPECT_NE(table, nullptr) << "no compose table for en_US.UTF-8";
    xkb_compose_state* state =
        table != nullptr ? xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS) : nullptr;
    for (const KeySym dead : layout.deadKeys) {
        for (const KeySym base : layout.characters) {
            if (state == nullptr) {
                break;
            }
            xkb_compose_state_reset(state);
            xkb_compose_state_feed(state, static_cast<xkb_keysym_t>(dead));
            xkb_compose_state_feed(state, static_cast<xkb_keysym_t>(base));
            if (xkb_compose_state_get_status(state) != XKB_COMPOSE_COMPOSED) {
                continue;
            }
            const xkb_keysym_t result = xkb_compose_state_get_one_sym(state);
            if (const char32_t character = xkb_keysym_to_utf32(result); character != 0) {
                composed.insert(character);
            }
        }
    }
    xkb_compose_state_unref(state);
    xkb_compose_table_unref(table);
    xkb_context_unref(context);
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
    const LayoutKeysyms layout = ReadLayout();
    std::set<char32_t> typable = ComposedCharacters(layout);
    for (const KeySym keysym : layout.characters) {
        typable.insert(xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym)));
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
    for (const std::string layout : {"us", "de", "fr", "gb"}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(std::system(("setxkbmap -layout " + layout).c_str()), 0);
        const std::string expected = TypableText(table);
        const GtkReceiverProcess receiver("Table Receiver " + layout);
        const std::string leftOut = type(table);
        EXPECT_EQ(receiver.WaitForText(expected), expected);
        EXPECT_EQ(TypableText(leftOut), "");
        EXPECT_EQ(CharactersOfUtf8(expected) + leftOut.size(), table.size());
    }
}

} // namespace x11_test
