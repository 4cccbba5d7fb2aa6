#include "engine/Render/StaticMeshStreamIndex.h"

#include "core/Base/Malloc.h"

#include <new>

FStaticMeshStreamIndex& FStaticMeshStreamIndex::Get()
{
	// Kept for the life of the program: the level and the streamer hold on to its entries.
	static FStaticMeshStreamIndex* Index = new (GMalloc->Malloc(sizeof(FStaticMeshStreamIndex), TEXT("USMStreamer"))) FStaticMeshStreamIndex;
	return *Index;
}
