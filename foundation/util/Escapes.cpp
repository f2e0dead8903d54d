/*
 * Decodes the escape notation of key sequences one escape at a time, and undoes packet escaping
 * for a whole string in a single pass into a buffer the size of the input.
 */
#include "foundation/util/Escapes.h"

#include "platform/text/EscapeCharacters.h"

#include <cstddef>
#include <utility>

namespace plx {

int ParseEscapeSequence(const char* text, int length, char* out, bool bHasBackslash) {
    const int letterAt = bHasBackslash ? 1 : 0;
    const int backslash = bHasBackslash ? 1 : 0;
    *out = '\0';
    // Null, empty or too short text consumes only the backslash, if there is one, and leaves out
    // as NUL.
    if (text == nullptr || letterAt >= length || text[letterAt] == '\0') {
        return backslash;
    }
    const char letter = text[letterAt];
    const auto from = static_cast<std::size_t>(letterAt + 1);
    const auto end = static_cast<std::size_t>(length);
    unsigned value = 0;
    if (letter == '0') {
        const int digits = platform::ReadEscapeNumber(text, end, from, 8, 3, value);
        *out = static_cast<char>(value & 0xFF);
        return backslash + 1 + digits;
    }
    if (letter == 'x') {
        const int digits = platform::ReadEscapeNumber(text, end, from, 16, 2, value);
        *out = static_cast<char>(value);
        return backslash + 1 + digits;
    }
    const int byte = platform::EscapeLetterByte(letter);
    if (byte < 0) {
        // An unlisted letter is not counted, so the caller resumes at the letter itself.
        return backslash;
    }
    *out = static_cast<char>(byte);
    return backslash + 1;
}

void UnescapeNulAndBackslash(CAStr& text) {
    const int length = text.GetLength();
    CAStr result;
    // Never longer than the text: one block, filled in one pass (packets come by the thousand).
    char* out = length > 0 ? result.GetBuffer(length) : nullptr;
    int written = 0;
    if (out != nullptr) {
        for (int i = 0; i < length; ++i) {
            const char c = text.GetAt(i);
            // A backslash in the last position has nothing to pair with and is copied unchanged.
            const bool escape = c == '\\' && i + 1 < length;
            if (escape && text.GetAt(i + 1) == '0') {
                out[written++] = '\0';
                ++i;
            } else if (escape && text.GetAt(i + 1) == '\\') {
                out[written++] = '\\';
                ++i;
            } else {
                out[written++] = c;
            }
        }
        result.ReleaseBuffer(written);
    }
    text = std::move(result);
}

} // namespace plx
