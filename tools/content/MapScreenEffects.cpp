/*
 * Paints a square alpha mask texel by texel and hangs it on the level information, which is left
 * untouched on failure.
 */
#include "MapScreenEffects.h"
#include "MapLighting.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Render/Texture.h"

namespace
{
	// Alpha 0 lets the stencil mask pass: the glow shows there.
	FColor GlowMaskTexel(INT X, INT Y, INT Size, INT)
	{
		// The border on each side: 0.5 * 0.25 * 64 = 8 texels. Measured at texel centres, 8 to 55
		// are inside, 48 of 64.
		const FLOAT Edge = 0.5f * (1.0f - FirstMap::GlowMaskShare) * static_cast<FLOAT>(Size);
		const FLOAT U = static_cast<FLOAT>(X) + 0.5f, V = static_cast<FLOAT>(Y) + 0.5f;
		const UBOOL Inside = U > Edge && U < Size - Edge && V > Edge && V < Size - Edge;
		return FColor(255, 255, 255, Inside ? 0 : 255);
	}
}

bool appGiveLevelGlowMask(UObject* Package, ALevelInfo* Info, FString& Error)
{
	UTexture* Mask = Info ? appMakeMapTextureFrom(Package, TEXT("GlowMask"), FirstMap::GlowMaskSize, &GlowMaskTexel, 0) : nullptr;
	if (!Mask)
	{
		Error = TEXT("the level's glow mask could not be made");
		return false;
	}
	Info->PostMaskTexture = Mask;
	return true;
}
