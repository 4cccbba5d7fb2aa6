/*
 * Groups six face textures into one cube map and presents them to the renderer as a single device
 * texture. FStaticCubemap takes size and format from the first face and hands out faces by index,
 * while UCubemap passes collecting, uploading and releasing on to the faces that are set. Both
 * read the TF_Changed flags, but only GetRevision clears them, so GetRenderInterface notices a
 * change only if it runs first.
 */
#include "engine/Render/Cubemap.h"
#include "core/Base/SafeArith.h"
#include "engine/Render/RenderInterface.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

IMPLEMENT_CLASS(UCubemap)

namespace
{
	const UBOOL InstalledCubemap = appInstallStaticClassAccessor(TEXT("UCubemap"), &UCubemap::StaticClass);
}

// --- FStaticCubemap ----------------------------------------------------------------------

FStaticCubemap::FStaticCubemap(UCubemap* InOwner)
	: FDeviceBaseTexture(appMakeCacheId(static_cast<DWORD>(InOwner->GetIndex()), CACHE_Texture)), Owner(InOwner)
{
}

INT FStaticCubemap::GetRevision()
{
	// Each changed texture adds one and loses its flag: a changed owner and two changed faces give
	// plus 3, and a further call without changes gives the same number. A texture set in two slots
	// counts once.
	auto Consume = [this](UTexture* T) {
		if (T && (T->TextureFlags & TF_Changed))
		{
			Revision = appWrapAdd(Revision, 1);
			T->TextureFlags &= ~TF_Changed;
		}
	};
	Consume(Owner);
	for (UTexture* Face : Owner->Faces) Consume(Face);
	return Revision;
}

void* FStaticCubemap::GetExternalWord() { return Owner->StreamData; }

namespace
{
	FStaticTexture* FirstFace(UCubemap* Owner) { return Owner->Faces[0] ? Owner->Faces[0]->DeviceTexture : nullptr; }
}

// Only face 0 is asked; without it or its device texture, the answers describe a 4 by 4 texture
// with one mip.
INT FStaticCubemap::GetWidth() { FStaticTexture* F = FirstFace(Owner); return F ? F->GetWidth() : 4; }
INT FStaticCubemap::GetHeight() { FStaticTexture* F = FirstFace(Owner); return F ? F->GetHeight() : 4; }
INT FStaticCubemap::GetFirstMip() { FStaticTexture* F = FirstFace(Owner); return F ? F->GetFirstMip() : 0; }
INT FStaticCubemap::GetNumMips() { FStaticTexture* F = FirstFace(Owner); return F ? F->GetNumMips() : 1; }
BYTE FStaticCubemap::GetFormat() { FStaticTexture* F = FirstFace(Owner); return F ? F->GetFormat() : static_cast<BYTE>(TEXFMT_RGBA8); }
BYTE FStaticCubemap::GetUWrapMode() { FStaticTexture* F = FirstFace(Owner); return F ? F->GetUWrapMode() : 0; }
BYTE FStaticCubemap::GetVWrapMode() { FStaticTexture* F = FirstFace(Owner); return F ? F->GetVWrapMode() : 0; }

FDeviceBaseTexture* FStaticCubemap::GetFace(INT Index)
{
	if (Index < 0 || Index >= UCubemap::NUM_FACES || !Owner->Faces[Index]) return nullptr;
	// The owner's LastUpdateTime is passed for whichever face is asked, so the faces share one
	// clock.
	UBitmapMaterial* Frame = Owner->Faces[Index]->Get(Owner->LastUpdateTime, 0, 0);
	return Frame ? Frame->GetRenderInterface() : nullptr;
}

// --- UCubemap ----------------------------------------------------------------------------------

UCubemap::UCubemap(EInternal X) : UTexture(X)
{
	DeviceCubemap = new FStaticCubemap(this);
}

FDeviceBaseTexture* UCubemap::GetRenderInterface()
{
	UBOOL Changed = (TextureFlags & TF_Changed) != 0;
	for (UTexture* Face : Faces) Changed |= Face && (Face->TextureFlags & TF_Changed);
	if (DeviceCubemap && Changed) DeviceCubemap->ForgetDeviceCopy();
	return DeviceCubemap;
}

void UCubemap::StaticConstructor()
{
	static const TCHAR* const Names[NUM_FACES] = { TEXT("Face0"), TEXT("Face1"), TEXT("Face2"), TEXT("Face3"), TEXT("Face4"), TEXT("Face5") };
	for (INT i = NUM_FACES - 1; i >= 0; --i)
		renderprops::Object(GetClass(), Names[i], CPP_PROPERTY_OFFSET(Faces[i]), UTexture::StaticClass());
}

void UCubemap::Destroy()
{
	// The device object points back to this texture, so it goes first; the null then keeps
	// GetRenderInterface from touching it.
	delete DeviceCubemap;
	DeviceCubemap = nullptr;
	UTexture::Destroy();
}

INT UCubemap::GetDataSize()
{
	// Adds up the faces alone, without the padding that UploadAndRelease steps over between them.
	INT Total = 0;
	for (UTexture* Face : Faces)
		if (Face) Total += Face->GetDataSize();
	return Total;
}

void UCubemap::CollectFlaggedTextures(TArray<UTexture*>& Textures)
{
	UTexture::CollectFlaggedTextures(Textures);
	for (UTexture* Face : Faces) appCollectFlaggedTexturesOf(Face, Textures);
}

void UCubemap::CollectMaterials(TArray<UMaterial*>& Materials)
{
	UTexture::CollectMaterials(Materials);
	for (UTexture* Face : Faces) appCollectMaterialsOf(Face, Materials);
}

void UCubemap::UploadAndRelease(FRenderInterface* RI)
{
	if (StreamData)
	{
		// The faces' levels lie one face after the other, each face starting on 128 bytes.
		BYTE* At = StreamData;
		for (UTexture* Face : Faces)
		{
			if (!Face) continue;
			Face->StreamData = At;
			// Adding 127 and clearing the low seven bits rounds up: from an aligned start, a face
			// of 100 bytes puts the next one at 128, and so does one of 128 bytes.
			const PTRINT Next = reinterpret_cast<PTRINT>(At) + Face->GetDataSize() + 127;
			At = reinterpret_cast<BYTE*>(Next & ~static_cast<PTRINT>(127));
		}
	}
	// The faces need their StreamData before this call, and the levels are released only after it,
	// so that the upload can still read them.
	if (RI) RI->CacheTexture(DeviceCubemap);
	ReleaseLevels();
	TextureFlags |= TF_DeviceOnly;
	for (UTexture* Face : Faces)
	{
		if (!Face) continue;
		Face->ReleaseLevels();
		Face->TextureFlags |= TF_DeviceOnly;
		// This pointed into the cube map's own block and must not be used once the upload is over.
		Face->StreamData = nullptr;
	}
}

void UCubemap::Uncache(FRenderInterface* RI)
{
	if (RI && DeviceCubemap) RI->InvalidateCachedResource(DeviceCubemap->CacheId);
	ReleaseLevels();
	TextureFlags &= ~TF_DeviceOnly;
	for (UTexture* Face : Faces)
	{
		if (!Face) continue;
		Face->ReleaseLevels();
		Face->TextureFlags &= ~TF_DeviceOnly;
	}
}

INT UCubemap::UpdateRegion(FRenderInterface* RI, INT A, INT B)
{
	// Each face set gets the call, but the result is that of the last one, or 0 with no faces.
	INT Result = 0;
	for (UTexture* Face : Faces)
		if (Face) Result = Face->UpdateRegion(RI, A, B);
	return Result;
}
