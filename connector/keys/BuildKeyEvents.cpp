#include "connector/keys/BuildKeyEvents.h"

#include "connector/keys/EscapeDecoders.h"
#include "platform/x11/VirtualKeys.h"

#include <array>
#include <optional>

namespace {

using namespace platform::x11;

constexpr uint8_t kCarriageReturn = 13;

// The key and presses of one step through the text.
struct KeyStroke {
    uint16_t virtualKey = 0;
    int shiftState = 0;
};

KeyStroke StrokeOf(int scan) {
    return {static_cast<uint16_t>(scan & 0xFF), scan & 0xFF00};
}

struct Modifier {
    int shiftState;
    uint16_t virtualKey;
};

// Pressed in this order, released in the order of kReleaseOrder.
constexpr std::array<Modifier, 4> kPressOrder{{
    {kKeyScanShift, VK_SHIFT},
    {kKeyScanCtrl, VK_CONTROL},
    {kKeyScanAlt, VK_MENU},
    {kKeyScanAltGr, VK_RMENU},
}};
constexpr std::array<Modifier, 4> kReleaseOrder{{
    {kKeyScanCtrl, VK_CONTROL},
    {kKeyScanAlt, VK_MENU},
    {kKeyScanAltGr, VK_RMENU},
    {kKeyScanShift, VK_SHIFT},
}};

class RecordWriter {
public:
    RecordWriter(std::span<KeyEventRecord> records, bool pauses) : records_(records), pauses_(pauses) {}

    size_t Written() const { return written_; }
    bool IsFull() const { return written_ >= records_.size(); }

    // False when the records of the character's strokes (a dead key's first, when it has one) do
    // not fit any more; then none is written.
    bool Write(const std::optional<KeyStroke>& deadKey, const KeyStroke& key) {
        const size_t needed = RecordsOf(deadKey) + RecordsOf(key) + (pauses_ ? 1 : 0);
        if (written_ + needed > records_.size()) {
            return false;
        }
        if (deadKey) {
            Press(*deadKey);
        }
        Press(key);
        if (pauses_) {
            Add(kPauseMarker, 0);
        }
        return true;
    }

private:
    static size_t RecordsOf(const std::optional<KeyStroke>& stroke) {
        if (!stroke) {
            return 0;
        }
        size_t records = 2;
        for (const auto& modifier : kPressOrder) {
            records += (stroke->shiftState & modifier.shiftState) != 0 ? 2 : 0;
        }
        return records;
    }

    void Press(const KeyStroke& stroke) {
        for (const auto& modifier : kPressOrder) {
            if ((stroke.shiftState & modifier.shiftState) != 0) {
                Add(modifier.virtualKey, 0);
            }
        }
        Add(stroke.virtualKey, 0);
        Add(stroke.virtualKey, KEYEVENTF_KEYUP);
        for (const auto& modifier : kReleaseOrder) {
            if ((stroke.shiftState & modifier.shiftState) != 0) {
                Add(modifier.virtualKey, KEYEVENTF_KEYUP);
            }
        }
    }

    void Add(uint32_t virtualKey, uint32_t flags) {
        records_[written_++] = KeyEventRecord{virtualKey, flags};
    }

    std::span<KeyEventRecord> records_;
    bool pauses_;
    size_t written_ = 0;
};

// One character to type, or none when the escape at `at` types nothing.
struct EscapeResult {
    std::optional<KeyStroke> key;     // a key escape: the key itself, no modifiers
    std::optional<uint8_t> character; // a character to look up in the layout
    size_t next;                      // where the text goes on
};

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// The escape whose backslash is at `at` (not the last byte).
EscapeResult ReadEscape(std::string_view text, size_t at) {
    const size_t letterAt = at + 1;
    uint16_t virtualKey = 0;
    int used = 0;
    if (DecodeKeyEscape(text.data() + letterAt, text.size() - letterAt, virtualKey, used, false) != 0) {
        return {KeyStroke{virtualKey, 0}, std::nullopt, letterAt + static_cast<size_t>(used)};
    }
    const char letter = text[letterAt];
    switch (letter) {
    case 'v':
    case 'V': // a key escape whose body cannot be read
        return {std::nullopt, std::nullopt, letterAt + 1};
    case 'n':
        return {std::nullopt, kCarriageReturn, letterAt + 1};
    case 'r': // \r\n is one Enter
        return {std::nullopt, kCarriageReturn,
                letterAt + 1 + (StartsWith(text, letterAt + 1, "\\n") ? 2 : 0)};
    default:
        break;
    }
    uint8_t byte = 0;
    const int decoded = DecodeEscape(text.data() + letterAt, text.size() - letterAt, byte, false);
    if (decoded < 1) {
        return {std::nullopt, std::nullopt, letterAt}; // the backslash is dropped, the letter typed
    }
    return {std::nullopt, byte, letterAt + static_cast<size_t>(decoded)};
}

} // namespace

size_t BuildKeyEvents(std::string_view text, std::span<KeyEventRecord> records, bool escapes, bool pauses,
                      IKeyOutput& keyboard) {
    RecordWriter writer(records, pauses);
    size_t at = 0;
    while (at < text.size() && !writer.IsFull()) {
        EscapeResult step{std::nullopt, static_cast<uint8_t>(text[at]), at + 1};
        if (escapes && text[at] == '\\' && at + 1 < text.size()) {
            step = ReadEscape(text, at);
        }
        at = step.next;
        std::optional<KeyStroke> deadKey;
        if (step.character) {
            const CharacterKeys keys = keyboard.KeysOf(*step.character);
            if (keys.IsTypable()) {
                step.key = StrokeOf(keys.key);
            }
            if (keys.IsTypable() && keys.deadKey != -1) {
                deadKey = StrokeOf(keys.deadKey);
            }
        }
        if (step.key && !writer.Write(deadKey, *step.key)) {
            break;
        }
    }
    return writer.Written();
}
