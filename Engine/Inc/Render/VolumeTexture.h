// A texture with depth: one block of USize x VSize x Depth texels in level 0,
// slice after slice, handed to the device as one level.
#pragma once

#include "engine/Render/Texture.h"

class UVolumeTexture;

struct FStaticVolumeTexture : FDeviceBaseTexture
{
	UVolumeTexture* Owner;
	INT Revision = 1;

	explicit FStaticVolumeTexture(UVolumeTexture* InOwner);

	INT GetRevision() override { return Revision; }
	void* GetExternalWord() override { return nullptr; }
	QWORD SetExternalRange(QWORD Range) override { return Range; }
	FStaticVolumeTexture* GetVolumeTexture() override { return this; }
	INT GetWidth() override;
	INT GetHeight() override;
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	BYTE GetFormat() override;
	BYTE GetUWrapMode() override;
	BYTE GetVWrapMode() override;
	// Level 0's bytes; none when the texture has no level.
	virtual void* GetVolumeData();
	virtual INT GetDepth();
	virtual UVolumeTexture* GetOwner() { return Owner; }
};

class UVolumeTexture : public UTexture
{
	DECLARE_BASE_CLASS(UVolumeTexture, UTexture, 0x40, Engine)

	INT Depth;
	FStaticVolumeTexture* DeviceVolume;

	explicit UVolumeTexture(EInternal X);
	// A class default object is never destroyed: its destructor lets go of the record.
	~UVolumeTexture() override { DestroyOnce(); delete DeviceVolume; DeviceVolume = nullptr; }
	void StaticConstructor();

	void Destroy() override;
	void PostLoad() override;
	FDeviceBaseTexture* GetRenderInterface() override { return DeviceVolume; }
};
