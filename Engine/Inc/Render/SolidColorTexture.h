// Texture records that stand for no texture object: a 1 x 1 texel of one colour.
#pragma once

#include "engine/Render/Texture.h"

// Presents one stored colour as a complete single-mip RGBA8 texture, so code that reads texture
// records needs no special case for it.
struct FSolidColorTexture : FDeviceTexture
{
	FColor Color;

	explicit FSolidColorTexture(FColor InColor);

	INT GetRevision() override { return 1; }
	INT GetWidth() override { return 1; }
	INT GetHeight() override { return 1; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	BYTE GetFormat() override { return TEXFMT_RGBA8; }
	BYTE GetUWrapMode() override { return 0; }
	BYTE GetVWrapMode() override { return 0; }
	// Level is ignored; the pointer leads into this record and is valid only while it lives.
	void* GetRawMipData(INT Level) override { (void)Level; return &Color; }
	void GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels) override;
	UTexture* GetOwner() override { return nullptr; }
};
