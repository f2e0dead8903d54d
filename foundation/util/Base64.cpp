/*
 * Converts bytes to and from standard Base64 text, three bytes to four characters at a time. The
 * two block functions do the bit packing; Base64Encode sizes one buffer and feeds it whole groups,
 * with a shorter last group, while Base64Decode collects alphabet characters four at a time,
 * skipping all others, and turns a shorter tail into fewer bytes.
 */
#include "foundation/util/Base64.h"

#include <climits>
#include <cstring>
#include <utility>

namespace plx {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a Base64 character, or -1 for any other character.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

// Packs the bytes into a 24-bit group that is read as four 6-bit indexes; the single byte 0x4D
// gives the group 0x4D0000, the indexes 19 and 16, and so "TQ==".
void Base64EncodeBlock(const uint8_t* in, int length, char out[4]) {
    const uint32_t group = (static_cast<uint32_t>(in[0]) << 16) |
                           (length > 1 ? static_cast<uint32_t>(in[1]) << 8 : 0u) |
                           (length > 2 ? static_cast<uint32_t>(in[2]) : 0u);
    out[0] = kAlphabet[(group >> 18) & 0x3F];
    out[1] = kAlphabet[(group >> 12) & 0x3F];
    out[2] = length > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out[3] = length > 2 ? kAlphabet[group & 0x3F] : '=';
}

void Base64DecodeBlock(const uint8_t in[4], uint8_t out[3]) {
    // Each input is masked to six bits, so only values below 64 keep their meaning.
    const uint32_t group = (static_cast<uint32_t>(in[0] & 0x3F) << 18) |
                           (static_cast<uint32_t>(in[1] & 0x3F) << 12) |
                           (static_cast<uint32_t>(in[2] & 0x3F) << 6) | static_cast<uint32_t>(in[3] & 0x3F);
    out[0] = static_cast<uint8_t>(group >> 16);
    out[1] = static_cast<uint8_t>(group >> 8);
    out[2] = static_cast<uint8_t>(group);
}

// Both functions build their result aside and hand it over at the end, so the input may be
// the output string's own text.
const char* Base64Encode(const void* bytes, int count, CAStr& out) {
    CAStr encoded;
    // The bound keeps (count + 2) / 3 * 4 within int; for count 5 the length is 8, two blocks of
    // which the second has two bytes and ends in "=".
    if (bytes != nullptr && count > 0 && count / 3 < (INT_MAX - 4) / 4) {
        const int length = (count + 2) / 3 * 4;
        char* text = encoded.GetBuffer(length);
        if (text != nullptr) {
            const auto* in = static_cast<const uint8_t*>(bytes);
            for (int done = 0, written = 0; done < count; done += 3, written += 4) {
                Base64EncodeBlock(in + done, count - done < 3 ? count - done : 3, text + written);
            }
            encoded.ReleaseBuffer(length);
        }
    }
    out = std::move(encoded);
    return out.c_str();
}

const char* Base64Decode(const char* text, CAStr& out) {
    CAStr decoded;
    // One allocation for the largest result, instead of one per group of the exact growth.
    const std::size_t textLength = text == nullptr ? 0 : std::strlen(text);
    // The bound keeps textLength / 4 * 3 + 3 within int.
    if (textLength > 0 && textLength / 4 < (INT_MAX - 3) / 3) {
        decoded.Reserve(static_cast<int>(textLength / 4 * 3 + 3), true);
    }
    uint8_t sextets[4];
    uint8_t bytes[3];
    int collected = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        const int value = SextetOf(*p);
        if (value < 0) {
            continue;
        }
        sextets[collected++] = static_cast<uint8_t>(value);
        if (collected == 4) {
            Base64DecodeBlock(sextets, bytes);
            decoded.Append(reinterpret_cast<const char*>(bytes), 3);
            collected = 0;
        }
    }
    // A tail of one character carries only six bits and gives nothing; two or three characters
    // give one or two bytes, so "TQ==" ends with T and Q collected and decodes to the single byte
    // 0x4D.
    if (collected > 1) {
        for (int i = collected; i < 4; ++i) {
            sextets[i] = 0;
        }
        Base64DecodeBlock(sextets, bytes);
        decoded.Append(reinterpret_cast<const char*>(bytes), collected - 1);
    }
    out = std::move(decoded);
    return out.c_str();
}

} // namespace plx
