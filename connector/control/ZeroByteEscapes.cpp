/*
 * Converts between raw bytes and the form in which a NUL byte travels as backslash and zero,
 * outgoing through EscapeNulBytes and incoming through UndoWriteEscapes.
 */
#include "connector/control/ZeroByteEscapes.h"

#include <algorithm>

std::string EscapeNulBytes(std::string_view bytes) {
    std::string escaped;
    // One extra byte for each NUL makes the reservation exact.
    escaped.reserve(bytes.size() + static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0')));
    for (const char byte : bytes) {
        if (byte == '\0') {
            escaped += "\\0";
        } else {
            escaped += byte;
        }
    }
    return escaped;
}

void UndoWriteEscapes(std::string& bytes) {
    size_t out = 0;
    // out never passes in, so compacting in place only overwrites bytes already read.
    for (size_t in = 0; in < bytes.size(); ++in) {
        char byte = bytes[in];
        if (byte == '\\' && in + 1 < bytes.size()) {
            if (bytes[in + 1] == '0') {
                byte = '\0';
                ++in;
            } else if (bytes[in + 1] == '\\') {
                ++in;
            }
        }
        bytes[out++] = byte;
    }
    bytes.resize(out);
}
