#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>
#include <string_view>

// The task allocator: memory one side allocates and the other frees (arrays of out-parameters).
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

// A NUL-terminated copy of text allocated with CoTaskMemAlloc; nullptr when out of memory.
LPOLESTR CoTaskMemText(std::u16string_view text);
