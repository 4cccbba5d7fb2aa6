/*
 * Supplies one colour as a four-byte RGBA8 texel at level 0; any other level or format leaves the
 * destination unwritten.
 */
#include "engine/Render/SolidColorTexture.h"

#include <cstring>

FSolidColorTexture::FSolidColorTexture(FColor InColor) : FDeviceTexture(appNextEngineCacheId(CACHE_Texture)), Color(InColor)
{
}

void FSolidColorTexture::GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels)
{
	(void)Pitch;
	(void)ColouredLevels;
	if (Level == 0 && Dest && DestFormat == TEXFMT_RGBA8) std::memcpy(Dest, &Color, 4);
}
