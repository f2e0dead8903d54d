#pragma once

#include "foundation/strings/AStr.h"

#include <cstddef>
#include <cstdint>

namespace plx {

// MD5 (RFC 1321) over 32-bit words, in the steps of the reference implementation.
struct MD5Context {
    uint32_t bitCount[2]; // message length in bits, low word first
    uint32_t state[4];    // A, B, C, D
    uint8_t buffer[64];   // the block being filled
    uint8_t digest[16];   // the result, filled by MD5Final
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const uint8_t* input, std::size_t length);
void MD5Final(MD5Context* context);
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

// The MD5 digest of exactly these bytes as 32 upper-case hexadecimal characters, first byte
// first: the configuration checksum and the scrambler's keystream.
CAStr Md5Hex(const void* bytes, std::size_t count);

} // namespace plx
