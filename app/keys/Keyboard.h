#pragma once

#include "app/keys/KeyLayout.h"
#include "app/keys/KeyStrokeRecord.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

// The keystroke generator: turns key-sequence texts (characters, backslash escapes, named keys and
// key combinations in braces, a pause character) into key events and types them through the X
// server into the focused window, or into a window chosen by its title.
class CKeyboard {
public:
    // A character takes at most twenty records: a dead key and the key, each with four modifiers
    // down, itself down and up, and the modifiers up again.
    static constexpr size_t kRecordsPerByte = 20;

    CKeyboard();
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    // Each returns the previous value.
    int SetDelayTime(int ms);
    char SetDelayCharacter(char c);
    void EnableDelayCharacter(bool enable) { delayCharacterEnabled_ = enable; }

    // The key events of text (bytes of the ANSI code page) into records; returns how many were
    // written. With translate, braces, escapes, the delay character and Alt numbers are read;
    // without, every byte is a character. shift, alt and ctrl (0 or 1) hold for the whole text.
    // A key's records are written only when they all fit, its modifiers' releases included.
    size_t ParseKeySequence(std::string_view text, std::span<KeyStrokeRecord> records, bool translate,
                            int shift, int alt, int ctrl, const IKeyLayout& layout) const;

    // Parses text and types it. method chooses the way: a number (ParseMethodNumber) types with
    // system input when it is above 0 and only waits when it is 0 or below; "*" types into the
    // window that has the focus; any other text types into the first window whose title contains
    // it, once that window came to the front. delayMs is the pause after each key event.
    // Returns the bytes of text that the keyboard layout has no keys for, each once: they were
    // left out.
    std::string SendKeyStrokes(int shift, int alt, int ctrl, std::string text, bool translate,
                               std::string method, int delayMs);

    // True, with the number, when the whole method text is a decimal integer after leading white
    // space.
    static bool ParseMethodNumber(std::string_view method, int* number);

private:
    void InitKeyNames();
    // The code of a key name (upper case), or -1.
    int LookUpKeyName(const std::string& name) const;

    int delayTime_ = 0;
    char delayCharacter_ = 0;
    bool delayCharacterEnabled_ = false;
    std::map<std::string, uint16_t> keyNames_;
};
