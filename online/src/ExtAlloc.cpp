#include "online/ExtAlloc.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
void* DefaultMalloc(size_t Size, const char*) { return std::malloc(Size ? Size : 1); }
void* DefaultRealloc(void* Block, size_t Size, const char*) { return std::realloc(Block, Size ? Size : 1); }
void DefaultFree(void* Block) { std::free(Block); }

const clAllocatorTable GDefaultAllocator = {&DefaultMalloc, &DefaultRealloc, &DefaultFree};
std::atomic<const clAllocatorTable*> GExtAllocator{&GDefaultAllocator};
} // namespace

void ExtAlloc_SetAllocator(const clAllocatorTable* Table)
{
	GExtAllocator.store(Table ? Table : &GDefaultAllocator);
}

const clAllocatorTable* ExtAlloc_GetAllocator() { return GExtAllocator.load(); }

void* ExtAlloc_Malloc(size_t Size) { return GExtAllocator.load()->Malloc(Size, EXTALLOC_MALLOC_TAG); }

void* ExtAlloc_Realloc(void* Block, size_t Size)
{
	return GExtAllocator.load()->Realloc(Block, Size, EXTALLOC_REALLOC_TAG);
}

void ExtAlloc_Free(void* Block)
{
	if (Block)
		GExtAllocator.load()->Free(Block);
}

namespace ExtAlloc
{
void OutOfMemory()
{
	std::fputs("Kivanet: out of memory\n", stderr);
	std::abort();
}

static void* AllocateObject(size_t Size)
{
	void* Block = ExtAlloc_Malloc(Size);
	if (!Block)
		OutOfMemory();
	return Block;
}

void* OverrideAllocOperators::operator new(size_t Size) { return AllocateObject(Size); }
void* OverrideAllocOperators::operator new[](size_t Size) { return AllocateObject(Size); }
void OverrideAllocOperators::operator delete(void* Block) noexcept { ExtAlloc_Free(Block); }
void OverrideAllocOperators::operator delete[](void* Block) noexcept { ExtAlloc_Free(Block); }
} // namespace ExtAlloc
