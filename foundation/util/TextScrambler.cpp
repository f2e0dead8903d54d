/*
 * Scrambles text by XORing each byte with a keystream made from the key's hexadecimal MD5, then
 * Base64-encoding the result. Unscrambling decodes the Base64 and applies the same XOR, which
 * undoes itself.
 */
#include "foundation/util/TextScrambler.h"

#include "foundation/util/Base64.h"
#include "foundation/util/Md5.h"

#include <climits>
#include <cstring>
#include <utility>

namespace plx {

namespace {

// Every byte of data XORed with the key's keystream; NUL bytes are kept.
CAStr MixWithKeystream(const char* data, int length, const char* key) {
    const CAStr keystream = Md5Hex(key, key == nullptr ? 0 : std::strlen(key));
    CAStr mixed;
    // An empty or null input asks for no buffer and yields an empty string.
    char* out = length > 0 ? mixed.GetBuffer(length) : nullptr;
    if (out != nullptr) {
        for (int i = 0; i < length; ++i) {
            // The digest repeats over longer input: with a 40-byte input, byte 35 is mixed with
            // digest character 3.
            out[i] = static_cast<char>(data[i] ^ keystream.GetAt(i % keystream.GetLength()));
        }
        mixed.ReleaseBuffer(length);
    }
    return mixed;
}

} // namespace

const char* ScrambleText(const char* plain, const char* key, CAStr& out) {
    const std::size_t length = plain == nullptr ? 0 : std::strlen(plain);
    // The length is clamped because the mixer and CAStr take int lengths.
    const CAStr mixed = MixWithKeystream(plain, length > INT_MAX ? INT_MAX : static_cast<int>(length), key);
    return Base64Encode(mixed.c_str(), mixed.GetLength(), out);
}

const char* UnscrambleText(const char* text, const char* key, CAStr& out) {
    CAStr decoded;
    Base64Decode(text, decoded);
    // The decoded length is passed on, so mixed bytes that are NUL are kept.
    out = MixWithKeystream(decoded.c_str(), decoded.GetLength(), key);
    return out.c_str();
}

} // namespace plx
