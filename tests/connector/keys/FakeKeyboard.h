#pragma once

#include "connector/keys/KeyOutput.h"
#include "platform/x11/VirtualKeys.h"

#include <string>
#include <vector>

// A keyboard without an X server: a small US-like layout, plus the euro sign (0x80 in the ANSI
// code page) on AltGr+E as on European layouts, e-circumflex (0xEA) behind a dead key and no key
// for e-acute (0xE9). Records what is sent to it.
class FakeKeyboard final : public IKeyOutput {
public:
    struct Event {
        uint16_t virtualKey;
        bool keyUp;
        bool operator==(const Event&) const = default;
    };

    platform::x11::CharacterKeys KeysOf(uint8_t c) override {
        using namespace platform::x11;
        // E-circumflex: the dead circumflex (Shift+6 here), then E.
        if (c == 0xEA) {
            return {kKeyScanShift | '6', 'E'};
        }
        return {-1, ScanOf(c)};
    }
    void SendKeyEvent(uint16_t virtualKey, bool keyUp) override { events.push_back({virtualKey, keyUp}); }
    void Flush() override { flushedAfter.push_back(events.size()); }

    std::vector<Event> events;
    // The number of events sent before each Flush.
    std::vector<size_t> flushedAfter;

private:
    static int ScanOf(uint8_t c) {
        using namespace platform::x11;
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 'A';
        }
        if (c >= 'A' && c <= 'Z') {
            return kKeyScanShift | c;
        }
        if (c >= '0' && c <= '9') {
            return c;
        }
        switch (c) {
        case '@':
            return kKeyScanShift | '2';
        case '\\':
            return 0xDC;
        case '\r':
            return VK_RETURN;
        case '\n':
            return kKeyScanCtrl | VK_RETURN;
        case '\t':
            return VK_TAB;
        case 0x80:
            return kKeyScanAltGr | 'E';
        case 0xC9: // E-acute: Shift+AltGr+E here
            return kKeyScanShift | kKeyScanAltGr | 'E';
        case 0xCA: // E-circumflex: Shift+Ctrl+Alt+E, as Windows layouts report some characters
            return kKeyScanShift | kKeyScanCtrl | kKeyScanAlt | 'E';
        default:
            return -1;
        }
    }
};
