// The allocation hooks the program gives the online client library: every
// block the library takes comes from the engine's allocator, under the tags
// that name the library in the allocator's statistics.
#pragma once

#include <cstddef>

// The shapes of the library's allocator table (size, 8-bit caller tag). The
// library's tag is not kept: the allocator keeps its tag pointer, so the
// hooks pass their own lasting wide texts.
void* appOnlineMallocHook(size_t Size, const char* Tag);
void* appOnlineReallocHook(void* Block, size_t Size, const char* Tag);
void appOnlineFreeHook(void* Block);
