#pragma once

#include "platform/com/ComTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Builds the bytes of a persisted property stream by hand, independently of the control's own
// writer, so that tests state the layout byte for byte.
class StreamBytes {
public:
    StreamBytes& U16(uint16_t value) {
        bytes_.push_back(static_cast<BYTE>(value));
        bytes_.push_back(static_cast<BYTE>(value >> 8));
        return *this;
    }
    StreamBytes& U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        return U16(static_cast<uint16_t>(value >> 16));
    }
    StreamBytes& I4(int32_t value) { return U16(3).U32(static_cast<uint32_t>(value)); }
    StreamBytes& Bool(bool value) { return U16(11).U16(value ? 0xFFFF : 0); }
    StreamBytes& Text(std::u16string_view text) {
        U16(8).U32(static_cast<uint32_t>((text.size() + 1) * 2));
        for (char16_t unit : text) {
            U16(unit);
        }
        return U16(0);
    }
    StreamBytes& NullText() { return U16(8).U32(0); }
    StreamBytes& Raw(std::initializer_list<BYTE> raw) {
        bytes_.insert(bytes_.end(), raw);
        return *this;
    }

    const std::vector<BYTE>& Bytes() const { return bytes_; }

private:
    std::vector<BYTE> bytes_;
};
