#include "ui/Memory.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/Malloc.h"

namespace tarsk {

void* Malloc(std::size_t size, const char16_t* tag)
{
	return GMalloc->Malloc(size, tag ? tag : TEXT("Tarsk"));
}

void Free(void* block)
{
	if (block)
		GMalloc->Free(block);
}

} // namespace tarsk
