/*
 * Routes the online library's memory requests to GMalloc under fixed tags, ignoring its last
 * argument; GMalloc must be set first.
 */
#include "launch/OnlineAllocatorHooks.h"

#include "core/Base/Malloc.h"

void* appOnlineMallocHook(size_t Size, const char*)
{
	return GMalloc->Malloc(Size, TEXT("[KIVANET] -> ExtAlloc_Malloc()"));
}

void* appOnlineReallocHook(void* Block, size_t Size, const char*)
{
	return GMalloc->Realloc(Block, Size, TEXT("[KIVANET] -> ExtAlloc_Realloc()"));
}

void appOnlineFreeHook(void* Block)
{
	GMalloc->Free(Block);
}
