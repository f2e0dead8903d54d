#include "foundation/strings/FormatSupport.h"

#include <cstdint>
#include <cstdio>

namespace plx {

int GetFormattedLength(const char* fmt, va_list args) {
    if (fmt == nullptr) {
        return 0;
    }
    // Measuring exactly (instead of estimating from the conversions) means no output is ever
    // cut and no conversion the estimate does not know can misalign the argument list.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    return needed < 0 ? 0 : needed + 1;
}

int SafeVsnprintf(char* buf, int n, const char* fmt, va_list args) {
    if (buf == nullptr || n <= 0 || fmt == nullptr) {
        return -1;
    }
    va_list copy;
    va_copy(copy, args);
    const int written = std::vsnprintf(buf, static_cast<std::size_t>(n), fmt, copy);
    va_end(copy);
    if (written < 0 || written >= n) {
        buf[n - 1] = '\0';
        return -1;
    }
    return written;
}

bool IsOverlapping(const void* block, std::size_t blockSize, const void* src, std::size_t srcSize) {
    if (block == nullptr || src == nullptr) {
        return false;
    }
    // Compared as integers: relational comparison of pointers into different objects is undefined.
    const auto blockStart = reinterpret_cast<std::uintptr_t>(block);
    const auto blockEnd = blockStart + blockSize;
    const auto srcStart = reinterpret_cast<std::uintptr_t>(src);
    const auto srcEnd = srcStart + srcSize;
    const auto within = [&](std::uintptr_t p) { return p >= blockStart && p <= blockEnd; };
    return within(srcStart) || within(srcEnd) || (srcStart < blockStart && srcEnd >= blockEnd);
}

} // namespace plx
