#pragma once

#include "foundation/strings/AStr.h"

#include <cstdint>

namespace plx {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).

// Up to three bytes (length 1 to 3) to four characters; missing bytes count as zero and
// their characters become "=".
void Base64EncodeBlock(const uint8_t* in, int length, char out[4]);
// Four 6-bit values to three bytes.
void Base64DecodeBlock(const uint8_t in[4], uint8_t out[3]);

// out receives the Base64 text of the bytes; returns out's text.
const char* Base64Encode(const void* bytes, int count, CAStr& out);
// out receives the decoded bytes, NUL bytes included. Characters outside the alphabet ("="
// and white space too) are skipped; a final group of k characters gives k - 1 bytes.
const char* Base64Decode(const char* text, CAStr& out);

} // namespace plx
