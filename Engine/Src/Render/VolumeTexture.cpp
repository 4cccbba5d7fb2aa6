/*
 * Presents a stack of Depth slices to the render device through a small wrapper that reads size,
 * format, wrap modes and texels straight from its owner. The constructor makes the wrapper and
 * Destroy deletes it; the wrapper holds only a plain pointer back. PostLoad empties a texture
 * whose stored level is too small for its dimensions, after which the wrapper returns null texels.
 */
#include "engine/Render/VolumeTexture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

IMPLEMENT_CLASS(UVolumeTexture)

namespace
{
	const UBOOL InstalledVolumeTexture = appInstallStaticClassAccessor(TEXT("UVolumeTexture"), &UVolumeTexture::StaticClass);
}

FStaticVolumeTexture::FStaticVolumeTexture(UVolumeTexture* InOwner)
	: FDeviceBaseTexture(appMakeCacheId(static_cast<DWORD>(InOwner->GetIndex()), CACHE_Texture)), Owner(InOwner)
{
}

INT FStaticVolumeTexture::GetWidth() { return Owner->USize; }
INT FStaticVolumeTexture::GetHeight() { return Owner->VSize; }
BYTE FStaticVolumeTexture::GetFormat() { return Owner->Format; }
BYTE FStaticVolumeTexture::GetUWrapMode() { return Owner->UWrapMode; }
BYTE FStaticVolumeTexture::GetVWrapMode() { return Owner->VWrapMode; }
INT FStaticVolumeTexture::GetDepth() { return Owner->Depth; }

// The pointer leads into the level's own byte array, so it holds only until that array is resized
// or emptied.
void* FStaticVolumeTexture::GetVolumeData()
{
	if (!Owner->Mips.Num()) return nullptr;
	FMipmap& Mip = Owner->Mips(0);
	if (!(Owner->TextureFlags & TF_TransientPixels)) Mip.Data.Load();
	return Mip.Data.Bytes.Num() ? &Mip.Data.Bytes(0) : nullptr;
}

UVolumeTexture::UVolumeTexture(EInternal X) : UTexture(X)
{
	DeviceVolume = new FStaticVolumeTexture(this);
}

void UVolumeTexture::StaticConstructor() { RENDER_INT(Depth); }

void UVolumeTexture::Destroy()
{
	delete DeviceVolume;
	DeviceVolume = nullptr;
	UTexture::Destroy();
}

void UVolumeTexture::PostLoad()
{
	UTexture::PostLoad();
	// The device copies depth x width x height texels from level 0: a level that
	// cannot hold them is dropped rather than read past its end.
	const SQWORD Texels = static_cast<SQWORD>(USize) * VSize * (Depth > 0 ? Depth : 0);
	// RGBA8 counts four bytes a texel and other formats one: 64 x 64 x 32 slices need 524288 in
	// RGBA8, 131072 otherwise.
	const SQWORD Needed = Format == TEXFMT_RGBA8 ? 4 * Texels : Texels;
	if (Depth < 0 || (Mips.Num() && Mips(0).Data.StoredCount < Needed && !(TextureFlags & TF_TransientPixels)))
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Volume texture %s: %i slices do not fit its level; refused"), GetName(), Depth);
		ReleaseLevels();
		Mips.Empty();
		Depth = 0;
	}
}
