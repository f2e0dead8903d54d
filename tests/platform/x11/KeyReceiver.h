#pragma once

#include <string>
#include <vector>

struct _XDisplay;

namespace x11_test {

// A top-level X11 window of the test's own, on its own connection, that holds the keyboard focus
// and records the keys pressed in it: the real receiver of typed keys.
class KeyReceiver {
public:
    struct Press {
        unsigned long keysym; // after the modifiers (Shift+2 on a US layout is "at")
        std::string text;     // the characters it types, in Latin-1
        unsigned long time;   // server time in ms
    };

    KeyReceiver();
    ~KeyReceiver();
    KeyReceiver(const KeyReceiver&) = delete;
    KeyReceiver& operator=(const KeyReceiver&) = delete;

    // Waits (a generous bound) until `count` presses of keys other than modifiers have arrived
    // and returns them; fewer when the bound passed first.
    std::vector<Press> WaitForPresses(size_t count);

    // The text of presses, joined.
    static std::string TextOf(const std::vector<Press>& presses);

private:
    _XDisplay* display_;
    unsigned long window_;
};

// Switches the X server's keyboard layout (setxkbmap); true when it did.
bool SetLayout(const char* layout);

} // namespace x11_test
