// The one index of the static meshes whose vertex data lives in the level's
// static-mesh stream file.
#pragma once

#include "engine/Render/ObjectStreamIndex.h"

class FStaticMeshStreamIndex : public FObjectStreamIndex
{
public:
	// Created on first use and kept for the life of the program.
	static FStaticMeshStreamIndex& Get();
};

inline FStaticMeshStreamIndex& GetStaticMeshStreamIndex() { return FStaticMeshStreamIndex::Get(); }
