#pragma once

#include "app/keys/KeyLayout.h"
#include "platform/x11/AnsiKeys.h"

#include <string>

// The layout of the X server, as a key player read it: ANSI bytes become characters first.
class CPlayerKeyLayout final : public IKeyLayout {
public:
    explicit CPlayerKeyLayout(const platform::x11::KeyPlayer& player) : keys_(player) {}

    platform::x11::CharacterKeys KeysOf(uint8_t character) const override { return keys_.Of(character); }

    // The bytes looked up that the layout has no keys for.
    const std::string& LeftOut() const { return keys_.LeftOut(); }

private:
    platform::x11::AnsiKeys keys_;
};
