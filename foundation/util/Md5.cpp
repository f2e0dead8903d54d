/*
 * Computes MD5 digests in the incremental style of init, update and final. MD5Update keeps a
 * running bit count and a 64-byte buffer in MD5Context and passes each full block to MD5Transform;
 * MD5Final pads through MD5Update before writing the state out as the digest. The calls must come
 * in that order, MD5Init first, and Md5Hex runs the whole sequence once over a buffer.
 */
#include "foundation/util/Md5.h"

#include <cstring>

namespace plx {

namespace {

// Callers pass only the shifts of kShift, 4 to 23, so neither shift reaches 32.
uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (~x & z);
}
uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    return (x & z) | (y & ~z);
}
uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}

// Per step: the shift amount, and the additive constant floor(abs(sin(i + 1)) * 2^32).
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

void EncodeLittleEndian(uint8_t* out, const uint32_t* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i) {
        for (int b = 0; b < 4; ++b) {
            out[4 * i + b] = static_cast<uint8_t>(in[i] >> (8 * b));
        }
    }
}

} // namespace

void MD5Init(MD5Context* context) {
    context->bitCount[0] = 0;
    context->bitCount[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof context->buffer);
    std::memset(context->digest, 0, sizeof context->digest);
}

void MD5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = static_cast<uint32_t>(block[4 * i]) | (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
               (static_cast<uint32_t>(block[4 * i + 2]) << 16) |
               (static_cast<uint32_t>(block[4 * i + 3]) << 24);
    }
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    // Each of the four rounds of 16 steps has its own mixing function and order of message words;
    // in round 1, step 17 takes word (5 * 17 + 1) % 16 = 6.
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        uint32_t mixed = 0;
        int word = 0;
        switch (round) {
        case 0:
            mixed = F(b, c, d);
            word = step;
            break;
        case 1:
            mixed = G(b, c, d);
            word = (5 * step + 1) % 16;
            break;
        case 2:
            mixed = H(b, c, d);
            word = (3 * step + 5) % 16;
            break;
        default:
            mixed = I(b, c, d);
            word = (7 * step) % 16;
            break;
        }
        const uint32_t rotated = RotateLeft(a + mixed + kSine[step] + x[word], kShift[round][step % 4]);
        // The registers shift one place each step and only b takes the new value.
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Update(MD5Context* context, const uint8_t* input, std::size_t length) {
    // The number of bytes already buffered: the byte count modulo 64.
    std::size_t index = (context->bitCount[0] >> 3) & 0x3F;
    const uint64_t bits = (static_cast<uint64_t>(context->bitCount[1]) << 32 | context->bitCount[0]) +
                          (static_cast<uint64_t>(length) << 3);
    context->bitCount[0] = static_cast<uint32_t>(bits);
    context->bitCount[1] = static_cast<uint32_t>(bits >> 32);

    const std::size_t room = 64 - index;
    std::size_t used = 0;
    if (length >= room) {
        std::memcpy(context->buffer + index, input, room);
        MD5Transform(context->state, context->buffer);
        // With 10 bytes buffered and 100 new, the first 54 complete the buffer; the 46 left are
        // under a block, so the loop ends and they are buffered from index 0.
        for (used = room; used + 63 < length; used += 64) {
            MD5Transform(context->state, input + used);
        }
        index = 0;
    }
    std::memcpy(context->buffer + index, input + used, length - used);
}

void MD5Final(MD5Context* context) {
    uint8_t lengthBytes[8];
    // The length is captured before the padding, since the MD5Update calls below also add to the
    // count.
    EncodeLittleEndian(lengthBytes, context->bitCount, 2);
    const std::size_t index = (context->bitCount[0] >> 3) & 0x3F;
    // Padding brings the buffered count to 56, leaving eight bytes for the length: index 60 takes
    // 60 bytes (to 120), index 56 takes a whole 64.
    const std::size_t padding = index < 56 ? 56 - index : 120 - index;
    // A single 1 bit after the message, then zeros; the padding is never more than 64 bytes, the
    // array's size.
    uint8_t pad[64] = {0x80};
    MD5Update(context, pad, padding);
    MD5Update(context, lengthBytes, sizeof lengthBytes);
    EncodeLittleEndian(context->digest, context->state, 4);
}

CAStr Md5Hex(const void* bytes, std::size_t count) {
    MD5Context context;
    MD5Init(&context);
    // An empty input skips MD5Update, so bytes may then be null.
    if (count > 0) {
        MD5Update(&context, static_cast<const uint8_t*>(bytes), count);
    }
    MD5Final(&context);
    CAStr hex(reinterpret_cast<const char*>(context.digest), static_cast<int>(sizeof context.digest));
    hex.ToHex(false);
    return hex;
}

} // namespace plx
