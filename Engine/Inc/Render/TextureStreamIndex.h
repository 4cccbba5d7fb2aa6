// The one index of the textures whose mips live in the level's texture stream file.
#pragma once

#include "engine/Render/ObjectStreamIndex.h"

class FTextureStreamIndex : public FObjectStreamIndex
{
public:
	// Created on first use and kept for the life of the program.
	static FTextureStreamIndex& Get();
};

inline FTextureStreamIndex& GetTextureStreamIndex() { return FTextureStreamIndex::Get(); }
