#pragma once

#include "app/keys/KeyLayout.h"

namespace platform::x11 {
class KeyPlayer;
}

// The layout of the X server, as a key player read it: ANSI bytes become characters first.
class CPlayerKeyLayout final : public IKeyLayout {
public:
    explicit CPlayerKeyLayout(const platform::x11::KeyPlayer& player) : player_(player) {}

    int VkKeyScan(uint8_t character) const override;

private:
    const platform::x11::KeyPlayer& player_;
};
