#pragma once

#include "connector/keys/KeyOutput.h"
#include "platform/x11/KeyPlayer.h"

// The keyboard of the X server: characters are read in the ANSI code page and typed with the
// layout the server has when the object is made. Made on the typing thread, for one text.
class CX11KeyOutput final : public IKeyOutput {
public:
    // False without an X server or its XTEST extension: nothing can be typed.
    bool IsReady() const { return player_.IsReady(); }

    int VkKeyScan(uint8_t character) override;
    void SendKeyEvent(uint16_t virtualKey, bool keyUp) override;
    void Flush() override;

private:
    platform::x11::KeyPlayer player_;
};
