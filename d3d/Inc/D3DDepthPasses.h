// The two routines every depth-writing pass shares: depth into a hardware
// shadow map or the depth buffer (or camera depth encoded as colour in the
// depth pre-pass), and depth encoded as colour into the shadow buffer when the
// device has no hardware shadow maps.
#pragma once

#include "core/Base/CoreTypes.h"

namespace d3d9
{
	class IDirect3DBaseTexture9;
}
class FD3DRenderInterface;
struct FMaterialPassCallback;

struct FDepthPassBlock
{
	// The texture whose alpha is tested; none draws without the test.
	d3d9::IDirect3DBaseTexture9* AlphaTexture = nullptr;
	// 0: no alpha test.
	INT AlphaRef = 0;
	FLOAT DepthBiasValue = 0.0f;
	FLOAT SlopeValue = 0.0f;
};

namespace d3dpass
{
	// The shadow-buffer block of a primitive drawn for a shadow light: its depth offset, and its depth
	// scale over the shadow distance; no slope when the distance is not above 0, and no bias that is not finite.
	FDepthPassBlock ShadowBufferBlock(FLOAT DepthOffset, FLOAT DepthScale, FLOAT ShadowDistance);
	// Shadow depth of a primitive in render mode 1: the hardware shadow map's depth with its bias,
	// or the colour-encoded shadow buffer with Buffer's.
	void DrawShadowDepth(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FDepthPassBlock& Buffer);
	void DrawDepthPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FDepthPassBlock& Block);
	void DrawShadowBufferPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FDepthPassBlock& Block);
}
