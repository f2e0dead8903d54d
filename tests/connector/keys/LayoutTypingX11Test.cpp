#include "connector/keys/SendKeyEvents.h"
#include "connector/keys/X11KeyOutput.h"
#include "tests/platform/x11/LayoutCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The connector types what EmulateKeys and listen mode hand it: every printable character of the
// code page that the layout has, at any level or behind a dead key, arrives in a real GTK entry;
// the others are left out, and the keyboard says which.
TEST(LayoutTypingX11Test, TypesWhatEachLayoutHasOfTheCodePage) {
    x11_test::ExpectEachLayoutTypesItsCharacters([](const std::string& text) {
        CX11KeyOutput keyboard;
        EXPECT_TRUE(keyboard.IsReady());
        EXPECT_GT(SendKeyEvents(text, false, 0, keyboard), 0);
        return keyboard.LeftOut();
    });
}

} // namespace
