/*
 * Turns the text into key-event records, then plays them on the keyboard in order. At each pause
 * record it flushes and sleeps.
 */
#include "connector/keys/SendKeyEvents.h"

#include "connector/keys/BuildKeyEvents.h"

#include <chrono>
#include <new>
#include <thread>
#include <vector>

int32_t SendKeyEvents(std::string_view text, bool escapes, int32_t delayMs, IKeyOutput& keyboard) {
    std::vector<KeyEventRecord> records;
    try {
        // Sized by KeyEventCapacity. If the list cannot be allocated, the result is -1 and nothing
        // is typed.
        records.resize(KeyEventCapacity(text.size()));
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    // Pause records are built only when delayMs is not 0. The count is how many records were
    // filled.
    const size_t count = BuildKeyEvents(text, records, escapes, delayMs != 0, keyboard);
    int32_t sent = 0;
    for (size_t i = 0; i < count; ++i) {
        const KeyEventRecord& record = records[i];
        // Pause records do not add to the returned count.
        if (record.virtualKey == kPauseMarker) {
            keyboard.Flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            continue;
        }
        keyboard.SendKeyEvent(static_cast<uint16_t>(record.virtualKey), record.flags == KEYEVENTF_KEYUP);
        ++sent;
    }
    // Delivers the keys sent after the last pause.
    keyboard.Flush();
    return sent;
}
