/*
 * The four public conversions route into two helpers that differ only in code page. Each helper
 * passes a source length of -1 to the platform conversion, so the terminator is converted as well.
 * It then forces the last written unit to zero. A size of zero or less returns 0 before the
 * platform is called.
 */
#include "foundation/strings/CodePage.h"

#include "platform/text/AnsiCodePage.h"
#include "platform/text/CodePageConversion.h"

#include <cstdint>

namespace plx {

namespace {

template <typename Unit>
int Terminated(Unit* out, int written) {
    // A failed or too-small conversion reports 0 written units, so nothing is touched. Otherwise
    // the final unit, the converted terminator, is set to zero in any case.
    if (written > 0) {
        out[written - 1] = Unit{0};
    }
    return written;
}

int FromWide(uint32_t codePage, char* out, const char16_t* text, int outSize) {
    if (outSize <= 0) {
        return 0;
    }
    return Terminated(out,
                      platform::WideCharToMultiByte(codePage, 0, text, -1, out, outSize, nullptr, nullptr));
}

int ToWide(uint32_t codePage, char16_t* out, const char* text, int outSize) {
    if (outSize <= 0) {
        return 0;
    }
    return Terminated(out, platform::MultiByteToWideChar(codePage, 0, text, -1, out, outSize));
}

} // namespace

int WideToAnsi(char* out, const char16_t* text, int outSize) {
    return FromWide(platform::CP_ACP, out, text, outSize);
}

int WideToUtf8(char* out, const char16_t* text, int outSize) {
    return FromWide(platform::CP_UTF8, out, text, outSize);
}

int AnsiToWide(char16_t* out, const char* text, int outSize) {
    return ToWide(platform::CP_ACP, out, text, outSize);
}

int Utf8ToWide(char16_t* out, const char* text, int outSize) {
    return ToWide(platform::CP_UTF8, out, text, outSize);
}

} // namespace plx
