#pragma once

#include <cstdarg>
#include <cstddef>

namespace plx {

// The number of bytes, NUL included, that formatting fmt with args produces: 0 for a null
// format. The caller's argument list is not consumed.
int GetFormattedLength(const char* fmt, va_list args);

// vsnprintf that reports a cut-off text as -1: returns -1 for a null buffer, a size below 1
// or a null format, and when the text did not fit (the buffer then holds its first n - 1
// bytes); otherwise the number of bytes written without the NUL. args is not consumed.
int SafeVsnprintf(char* buf, int n, const char* fmt, va_list args);

// Whether the source range [src, src + srcSize] touches the block [block, block + blockSize].
bool IsOverlapping(const void* block, std::size_t blockSize, const void* src, std::size_t srcSize);

} // namespace plx
