#pragma once

#include <cstddef>

// The task allocator: memory one side allocates and the other frees (arrays of out-parameters).
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);
