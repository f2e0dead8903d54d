#include "connector/keys/SendKeyEvents.h"
#include "connector/keys/X11KeyOutput.h"
#include "tests/platform/x11/GtkReceiverProcess.h"
#include "tests/platform/x11/LayoutCharacters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

size_t CharactersOfUtf8(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The connector types what EmulateKeys and listen mode hand it: every printable character of the
// code page that the layout has, at any level or behind a dead key, arrives in a real GTK entry;
// the others are left out, and the keyboard says which.
TEST(LayoutTypingX11Test, TypesWhatEachLayoutHasOfTheCodePage) {
    const std::string table = x11_test::PrintableWindows1252();
    for (const std::string layout : {"us", "de", "fr", "gb"}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(std::system(("setxkbmap -layout " + layout).c_str()), 0);
        const std::string expected = x11_test::TypableText(table);
        x11_test::GtkReceiverProcess receiver("Connector Receiver " + layout);
        CX11KeyOutput keyboard;
        ASSERT_TRUE(keyboard.IsReady());
        EXPECT_GT(SendKeyEvents(table, false, 0, keyboard), 0);
        EXPECT_EQ(receiver.WaitForText(expected), expected);
        EXPECT_EQ(x11_test::TypableText(keyboard.LeftOut()), "");
        EXPECT_EQ(CharactersOfUtf8(expected) + keyboard.LeftOut().size(), table.size());
    }
}

} // namespace
