/*
 * Implements the string classes' character rules as fixed ASCII tests: a six-character space set,
 * case mapping that changes only A-Z and a-z, and a case-blind comparison built on lower-case
 * folding.
 */
#include "foundation/strings/AsciiText.h"

namespace plx {

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char ToAsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char ToAsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int CompareNoCaseAscii(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(ToAsciiLower(*a));
        const auto cb = static_cast<unsigned char>(ToAsciiLower(*b));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        // Both bytes are already equal here, so a NUL in one means the other ended too, which is
        // the only way to return 0.
        if (ca == 0) {
            return 0;
        }
    }
}

} // namespace plx
