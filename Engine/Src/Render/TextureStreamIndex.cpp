#include "engine/Render/TextureStreamIndex.h"

#include "core/Base/Malloc.h"

#include <new>

FTextureStreamIndex& FTextureStreamIndex::Get()
{
	// Kept for the life of the program: the level and the streamer hold on to its entries.
	static FTextureStreamIndex* Index = new (GMalloc->Malloc(sizeof(FTextureStreamIndex), TEXT("UTextureStreamer"))) FTextureStreamIndex;
	return *Index;
}
