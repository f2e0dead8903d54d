/*
 * Allocates BSTRs with malloc. Each block holds a four-byte byte count, then the characters, then
 * one zero OLECHAR. The BSTR points just past the count, so BlockOf steps back to reach it for
 * reading or freeing.
 */
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// The byte count lives in the first four bytes of the block; the characters follow it.
constexpr size_t kPrefixBytes = sizeof(uint32_t);

uint32_t* BlockOf(BSTR text) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefixBytes);
}

BSTR AllocateBytes(const void* source, UINT byteLength) {
    // For example, three two-byte characters give a byteLength of 6, so the block is 4 + 6 + 2 =
    // 12 bytes.
    const size_t total = kPrefixBytes + size_t{byteLength} + sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(total));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &byteLength, kPrefixBytes);
    if (source != nullptr) {
        std::memcpy(block + kPrefixBytes, source, byteLength);
    } else {
        std::memset(block + kPrefixBytes, 0, byteLength);
    }
    std::memset(block + kPrefixBytes + byteLength, 0, sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(block + kPrefixBytes);
}

} // namespace

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) {
        return nullptr;
    }
    UINT length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return SysAllocStringLen(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // The prefix stores bytes, not characters, so SysStringLen divides the stored count by
    // sizeof(OLECHAR) to get characters back.
    return AllocateBytes(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(BlockOf(text));
    }
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

UINT SysStringByteLen(BSTR text) {
    // A null BSTR has no prefix to read, so it counts as zero.
    return text == nullptr ? 0 : *BlockOf(text);
}
