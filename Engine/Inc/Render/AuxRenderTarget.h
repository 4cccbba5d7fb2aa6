// A texture the device renders into: the render side of procedural and
// render-target textures. The device makes its colour texture and depth
// surface on first use and again whenever the revision changes.
#pragma once

#include "engine/Render/Texture.h"

struct FAuxRenderTarget : FDeviceBaseTexture
{
	INT Width = 0, Height = 0;
	// Engine texture format of the colour texture (5: 32-bit colour).
	BYTE Format = 5;
	INT Revision = 1;
	// Set by the device once the target's surfaces exist.
	UBOOL TargetCreated = 0;
	// The surfaces were (re)made since the last clear: their contents are undefined.
	UBOOL NeedsClear = 0;

	FAuxRenderTarget(QWORD InCacheId, INT InWidth, INT InHeight, BYTE InFormat = 5)
		: FDeviceBaseTexture(InCacheId), Width(InWidth), Height(InHeight), Format(InFormat)
	{
	}

	FAuxRenderTarget* GetRenderTarget() override { return this; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return Width; }
	INT GetHeight() override { return Height; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	BYTE GetFormat() override { return Format; }
	BYTE GetUWrapMode() override { return 0; }
	BYTE GetVWrapMode() override { return 0; }
	// The device tells the target that its surfaces exist (again), which asks for a clear.
	virtual void OnTargetCreated()
	{
		TargetCreated = 1;
		NeedsClear = 1;
	}
};
