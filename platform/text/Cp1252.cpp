#include "platform/text/Cp1252.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Bytes 0x80-0x9F; every other byte is its own code point.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t DecodeByte(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t{byte};
}

// The byte for a UTF-16 unit, or -1 when Windows-1252 has no such character.
int EncodeUnit(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return unit;
    }
    const auto* found = std::find(kHighControls.begin(), kHighControls.end(), unit);
    return found != kHighControls.end() ? 0x80 + static_cast<int>(found - kHighControls.begin()) : -1;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string DecodeCp1252(std::string_view bytes) {
    // Sized once and filled from a table: device data pass through here packet by packet.
    static const std::array<char16_t, 256> kDecoded = [] {
        std::array<char16_t, 256> table{};
        for (size_t byte = 0; byte < table.size(); ++byte) {
            table[byte] = DecodeByte(static_cast<unsigned char>(byte));
        }
        return table;
    }();
    std::u16string text(bytes.size(), u'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(),
                   [](char byte) { return kDecoded[static_cast<unsigned char>(byte)]; });
    return text;
}

EncodedText EncodeCp1252(std::u16string_view text, std::string_view defaultChar) {
    EncodedText result;
    result.bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int byte = EncodeUnit(text[i]);
        if (byte >= 0) {
            result.bytes.push_back(static_cast<char>(byte));
            continue;
        }
        // One default character per code point, also for a surrogate pair.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;
        }
        result.bytes.append(defaultChar);
        result.substituted = true;
    }
    return result;
}

} // namespace platform
