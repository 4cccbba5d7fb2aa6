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
	// Writes the level's texture stream file (map building; play only reads
	// it); false when no file could be written.
	UBOOL SaveStreamFile(const TCHAR* Name);
	void CollectStreamTextures(TArray<UTexture*>& List);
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
	UBOOL SaveStreamFile(const TCHAR* Name);
	void CollectStreamMeshes(TArray<UStaticMesh*>& List);
};
