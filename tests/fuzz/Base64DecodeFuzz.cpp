// libFuzzer target: Base64 decoding of arbitrary text must stay in bounds, produce the size
// its alphabet characters call for and survive a round trip through encoding.
#include "foundation/util/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t sextets = 0;
    for (const char c : text) {
        if (c == '\0') {
            break;
        }
        if (std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c) != nullptr) {
            ++sextets;
        }
    }
    plx::CAStr decoded;
    plx::Base64Decode(text.c_str(), decoded);
    const std::size_t expected = sextets / 4 * 3 + (sextets % 4 > 1 ? sextets % 4 - 1 : 0);
    if (static_cast<std::size_t>(decoded.GetLength()) != expected) {
        std::abort();
    }
    plx::CAStr encoded;
    plx::Base64Encode(decoded.c_str(), decoded.GetLength(), encoded);
    plx::CAStr again;
    plx::Base64Decode(encoded.c_str(), again);
    if (again.GetLength() != decoded.GetLength() ||
        std::memcmp(again.c_str(), decoded.c_str(), static_cast<std::size_t>(decoded.GetLength())) != 0) {
        std::abort();
    }
    return 0;
}
