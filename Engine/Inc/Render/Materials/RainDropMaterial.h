// A bitmap material for rain drops without texture data of its own: sized
// and flagged like a bitmap, but with no device texture and never listed
// among a tree's materials.
#pragma once

#include "engine/Render/MaterialClasses.h"

class URainDropMaterial : public UBitmapMaterial
{
	DECLARE_CLASS(URainDropMaterial, UBitmapMaterial, 0, Engine)

	void CollectMaterials(TArray<UMaterial*>& Materials) override { (void)Materials; }
	FDeviceBaseTexture* GetRenderInterface() override { return nullptr; }
	UBitmapMaterial* Get(DOUBLE Time, UViewport* Viewport, INT Extra) override
	{
		(void)Time;
		(void)Viewport;
		(void)Extra;
		return nullptr;
	}
};
