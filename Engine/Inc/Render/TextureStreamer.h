// UTextureStreamer: the level's texture streamer, the reflected owner of the
// streaming core over textures and the texture stream index.
#pragma once

#include "core/Object/UnClass.h"
#include "engine/Render/ObjectStreamer.h"

class FTextureStreamIndex;

class UTextureStreamer : public UObject
{
	DECLARE_CLASS(UTextureStreamer, UObject, 0x4084004, Engine)

	FTextureStreamer Core;
	TArray<FString> SharedFileNames;

	static FObjectStreamIndex& Index();
	// Reference collection also reaches the objects the global index binds.
	void Serialize(FArchive& Ar) override;
	// Every resident texture's streamed data is set to none.
	void Destroy() override;
};

// USMStreamer: the level's static-mesh streamer, the same core over static
// meshes and the static-mesh stream index.
class USMStreamer : public UObject
{
	DECLARE_CLASS(USMStreamer, UObject, 0x4084004, Engine)

	FStaticMeshStreamer Core;
	TArray<FString> SharedFileNames;

	static FObjectStreamIndex& Index();
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
};
