// libFuzzer target: the escape decoders read only within the given length and never consume
// or produce more than they were given.
#include "foundation/strings/AStr.h"
#include "foundation/util/Escapes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    // An exact-size copy, so reading one byte past the length is caught by the sanitizer.
    const auto bytes = std::make_unique<char[]>(size);
    std::memcpy(bytes.get(), data, size);
    const int length = static_cast<int>(size);

    char out = 0;
    const int consumed = plx::ParseEscapeSequence(bytes.get(), length, &out, false);
    if (consumed < 0 || consumed > length) {
        std::abort();
    }
    if (size > 0 && bytes[0] == '\\') {
        const int withBackslash = plx::ParseEscapeSequence(bytes.get(), length, &out, true);
        if (withBackslash < 1 || withBackslash > length) {
            std::abort();
        }
    }

    plx::CAStr text(bytes.get(), length);
    plx::UnescapeNulAndBackslash(text);
    if (text.GetLength() > length) {
        std::abort();
    }
    plx::CAStr unescaped(bytes.get(), length);
    unescaped.Unescape();
    if (unescaped.GetLength() > length) {
        std::abort();
    }
    return 0;
}
