/*
 * Checks which window is in front, decodes the modifier code, then has the keyboard type the text
 * with translation on.
 */
#include "app/keys/ProgramKeyStrokes.h"

#include "app/keys/Keyboard.h"
#include "app/keys/ModifierCode.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/WindowSearch.h"

#include <utility>

std::string SendKeyStrokesToOtherPrograms(CKeyboard& keyboard, const char* text, int modifierCode,
                                          std::string method, int delayMs) {
    {
        // The connection is scoped to this block, so it closes before typing starts; if it cannot
        // open, the front-window check is skipped and typing goes ahead.
        const platform::x11::DisplayConnection connection;
        if (connection.IsOpen() && platform::x11::IsOwnWindowInFront(connection.Get())) {
            return {};
        }
    }
    int shift = 0;
    int ctrl = 0;
    int alt = 0;
    DecodeModifiers(modifierCode, &shift, &ctrl, &alt);
    return keyboard.SendKeyStrokes(shift, alt, ctrl, text != nullptr ? text : "", true, std::move(method),
                                   delayMs);
}
