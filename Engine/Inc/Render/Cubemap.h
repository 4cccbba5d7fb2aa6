// A texture of six square face textures, handed to the device as one cube record.
#pragma once

#include "engine/Render/Texture.h"

class UCubemap;

struct FStaticCubemap : FDeviceBaseTexture
{
	UCubemap* Owner;
	INT Revision = 1;

	explicit FStaticCubemap(UCubemap* InOwner);

	// Once for the cube map and once for each face whose changed flag it consumes.
	INT GetRevision() override;
	void* GetExternalWord() override;
	QWORD SetExternalRange(QWORD Range) override { return Range; }
	FStaticCubemap* GetCubemap() override { return this; }
	// Sizes and format of the first face; 4 x 4, one level, RGBA8 without one.
	INT GetWidth() override;
	INT GetHeight() override;
	INT GetFirstMip() override;
	INT GetNumMips() override;
	BYTE GetFormat() override;
	BYTE GetUWrapMode() override;
	BYTE GetVWrapMode() override;
	// The face's current frame's record; none for a missing face or index.
	virtual FDeviceBaseTexture* GetFace(INT Index);
};

class UCubemap : public UTexture
{
	DECLARE_BASE_CLASS(UCubemap, UTexture, 0x40, Engine)

	enum { NUM_FACES = 6 };
	UTexture* Faces[NUM_FACES];
	FStaticCubemap* DeviceCubemap;

	explicit UCubemap(EInternal X);
	// A class default object is never destroyed: its destructor lets go of the record.
	~UCubemap() override { DestroyOnce(); delete DeviceCubemap; DeviceCubemap = nullptr; }
	void StaticConstructor();

	void Destroy() override;
	// As a plain texture's, with the faces' changed flags too.
	FDeviceBaseTexture* GetRenderInterface() override;
	INT GetDataSize() override;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	void UploadAndRelease(FRenderInterface* RI) override;
	void Uncache(FRenderInterface* RI) override;
	INT UpdateRegion(FRenderInterface* RI, INT A, INT B) override;
	UBOOL GetSharedPassValue(DWORD& Out) override { Out = 0xFFFFFF00u; return 1; }
};
