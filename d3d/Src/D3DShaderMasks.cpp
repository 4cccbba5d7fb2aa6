#include "d3d/D3DRenderDevice.h"

#include "core/System/TextFiles.h"

DWORD appShaderSwitchMask(const INT* PixelBools, const INT* VertexBools, INT LightConfiguration)
{
	DWORD Mask = 0;
	for (INT i = 0; i < 16; ++i)
		if (PixelBools[i]) Mask |= 1u << i;
	Mask &= ~(1u << 15);
	for (INT i = 0; i < 8; ++i)
		if (VertexBools[i]) Mask |= 1u << (16 + i);
	// Callers pass 0-3; anything else keeps only its two low bits.
	Mask |= (static_cast<DWORD>(LightConfiguration) & 3u) << 24;
	return Mask;
}

void UD3DRenderDevice::RecordShaderMask(const INT* PixelBools, const INT* VertexBools, INT LightConfiguration)
{
	if (RecordFile.Len() == 0) return;
	const DWORD Mask = appShaderSwitchMask(PixelBools, VertexBools, LightConfiguration);
	if (!RecordedMasks.insert(Mask).second) return;
	for (INT i = 0; i < 4; ++i) RecordedMaskBytes.AddItem(static_cast<BYTE>(Mask >> (8 * i)));
	appSaveArrayToFile(RecordedMaskBytes, *RecordFile);
}
