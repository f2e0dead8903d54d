#pragma once

#include "connector/keys/KeyOutput.h"
#include "platform/x11/AnsiKeys.h"
#include "platform/x11/KeyPlayer.h"

#include <string>

// The keyboard of the X server: characters are read in the ANSI code page and typed with the
// layout the server has when the object is made. Made on the typing thread, for one text.
class CX11KeyOutput final : public IKeyOutput {
public:
    // False without an X server or its XTEST extension: nothing can be typed.
    bool IsReady() const { return player_.IsReady(); }

    platform::x11::CharacterKeys KeysOf(uint8_t character) override { return keys_.Of(character); }
    void SendKeyEvent(uint16_t virtualKey, bool keyUp) override;
    void Flush() override;

    // The characters asked for that the layout has no keys for.
    const std::string& LeftOut() const { return keys_.LeftOut(); }

private:
    platform::x11::KeyPlayer player_;
    platform::x11::AnsiKeys keys_{player_};
};
