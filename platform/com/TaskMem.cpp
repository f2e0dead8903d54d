/*
 * Backs the task allocator with malloc and free, and copies UTF-16 text into such a block.
 */
#include "platform/com/TaskMem.h"

#include <algorithm>
#include <cstdlib>

void* CoTaskMemAlloc(size_t size) {
    // A zero-byte request asks for one byte, so a successful call never returns null.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* block) {
    std::free(block);
}

LPOLESTR CoTaskMemText(std::u16string_view text) {
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (copy != nullptr) {
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = u'\0';
    }
    return copy;
}
