#include "engine/Render/TextureStreamer.h"

#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/TextureStreamIndex.h"
#include "core/Base/Archive.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UTextureStreamer)
IMPLEMENT_CLASS(USMStreamer)

namespace
{
	const UBOOL GTextureStreamerInstalled = appInstallStaticClassAccessor(TEXT("UTextureStreamer"), &UTextureStreamer::StaticClass);
	const UBOOL GSMStreamerInstalled = appInstallStaticClassAccessor(TEXT("USMStreamer"), &USMStreamer::StaticClass);

	void SerializeStreamer(UObject* Streamer, FArchive& Ar, FObjectStreamIndex& Index)
	{
		Streamer->UObject::Serialize(Ar);
		if (!Ar.IsLoading() && !Ar.IsSaving()) Index.SerializeIndex(Ar, 0, 0);
	}
}

FObjectStreamIndex& UTextureStreamer::Index()
{
	return GetTextureStreamIndex();
}

void UTextureStreamer::Serialize(FArchive& Ar)
{
	SerializeStreamer(this, Ar, Index());
}

void UTextureStreamer::Destroy()
{
	Core.DetachAll();
	UObject::Destroy();
}

FObjectStreamIndex& USMStreamer::Index()
{
	return GetStaticMeshStreamIndex();
}

void USMStreamer::Serialize(FArchive& Ar)
{
	SerializeStreamer(this, Ar, Index());
}

void USMStreamer::Destroy()
{
	Core.DetachAll();
	UObject::Destroy();
}
