/*
 * Wraps iconv so a conversion never stops at bad input. Each call opens a fresh descriptor, and
 * ConvertAll pushes the whole input through a 4096-byte buffer, handing each invalid or incomplete
 * sequence to a callback that writes a replacement and says how many input bytes to skip.
 * IconvDecode substitutes U+FFFD and skips one byte; IconvEncode substitutes the caller's default
 * character and skips one code point.
 */
#include "platform/text/IconvConverter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {
namespace {

// Native byte order makes iconv's UTF-16 bytes identical to char16_t memory, so results are copied
// and inputs viewed without swapping.
const char* const kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacementCharacter = 0xFFFD;

class IconvDescriptor {
public:
    IconvDescriptor(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~IconvDescriptor() {
        if (IsOpen()) {
            iconv_close(descriptor_);
        }
    }
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    // iconv_open reports failure as (iconv_t)-1, not null.
    bool IsOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return descriptor_; }

private:
    iconv_t descriptor_;
};

// Runs iconv over the whole input. At a bad sequence, substitute(rest, atEnd, output) appends a
// replacement and returns how many input bytes it stands for; atEnd means an incomplete sequence
// ends the input.
template <typename Substitute>
void ConvertAll(const IconvDescriptor& descriptor, std::string_view input, std::string& output,
                Substitute substitute) {
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t converted = iconv(descriptor.Get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        output.append(buffer, static_cast<size_t>(out - buffer));
        // E2BIG only means the buffer filled; it was flushed above and iconv resumes where it
        // stopped.
        if (converted != static_cast<size_t>(-1) || error == E2BIG) {
            continue;
        }
        // EILSEQ is an invalid sequence mid-input; any other error, such as EINVAL for a truncated
        // sequence, is treated as the tail of the input, which the callback consumes whole.
        const size_t skipped = substitute(std::string_view(in, inLeft), error != EILSEQ, output);
        in += skipped;
        inLeft -= skipped;
    }
    // Stateful encodings (ISO-2022-JP) return to their initial shift state here.
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(descriptor.Get(), nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<size_t>(out - buffer));
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The bytes of the UTF-16 code point (one unit, or a surrogate pair) at the start of rest.
size_t CodePointBytes(std::string_view rest) {
    char16_t units[2] = {};
    std::memcpy(units, rest.data(), std::min(rest.size(), sizeof units));
    // A pair needs four bytes left; a high surrogate at the very end counts as one unit.
    const bool pair = rest.size() >= sizeof units && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]);
    return pair ? 2 * sizeof(char16_t) : sizeof(char16_t);
}

} // namespace

std::optional<DecodedText> IconvDecode(const char* charset, std::string_view bytes) {
    const IconvDescriptor descriptor(kUtf16, charset);
    if (!descriptor.IsOpen()) {
        return std::nullopt;
    }
    DecodedText result;
    std::string utf16Bytes;
    ConvertAll(descriptor, bytes, utf16Bytes, [&](std::string_view rest, bool atEnd, std::string& output) {
        output.append(reinterpret_cast<const char*>(&kReplacementCharacter), sizeof kReplacementCharacter);
        result.substituted = true;
        // Skipping one byte lets decoding resync at the next byte, so one invalid byte yields one
        // U+FFFD.
        return atEnd ? rest.size() : size_t{1};
    });
    result.text.resize(utf16Bytes.size() / sizeof(char16_t));
    std::memcpy(result.text.data(), utf16Bytes.data(), result.text.size() * sizeof(char16_t));
    return result;
}

std::optional<EncodedText> IconvEncode(const char* charset, std::u16string_view text,
                                       std::string_view defaultChar) {
    const IconvDescriptor descriptor(charset, kUtf16);
    if (!descriptor.IsOpen()) {
        return std::nullopt;
    }
    EncodedText result;
    const std::string_view input(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    ConvertAll(descriptor, input, result.bytes, [&](std::string_view rest, bool atEnd, std::string& output) {
        output.append(defaultChar);
        result.substituted = true;
        // Skipping a whole code point gives one default character per missing character, also for
        // one outside the BMP.
        return atEnd ? rest.size() : CodePointBytes(rest);
    });
    return result;
}

} // namespace platform
