// The specular passes that finish the basic and glass materials below shader
// level 2: the highlights of the primitive's point and projected lights that
// give one (the light information's second lists), added over the lit surface. The
// caller sets the blending (the passes add, weighed by the mask the caller left
// in the destination alpha).
#pragma once

#include "core/Base/CoreTypes.h"

namespace d3d9
{
	class IDirect3DBaseTexture9;
}
class FD3DRenderInterface;
struct FMaterialPassCallback;

struct FSpecularPassBlock
{
	// Stage 1: the surface's normal map.
	d3d9::IDirect3DBaseTexture9* NormalTexture = nullptr;
	// Stage 0 of the characters' batched form and of the rain terms.
	d3d9::IDirect3DBaseTexture9* RainNormalTexture = nullptr;
	// Stages 2 and 3.
	d3d9::IDirect3DBaseTexture9* CubeTexture = nullptr;
	// Multiplies each light's specular colour.
	FLOAT ColorScale[3] = { 1.0f, 1.0f, 1.0f };
	FLOAT Reserved = 0.0f;
	// The exponent's share of its map and its level, each of 255.
	BYTE ExponentMapFactorByte = 0;
	BYTE ExponentLevelByte = 0;
	// The rain amount, of 128; 0: no rain terms.
	BYTE RainByte = 0;
	FLOAT RainScale = 0.0f;
	BYTE RainOff = 0;
	FLOAT RainRampStart = 0.0f, RainRampEnd = 0.0f;
};

namespace d3dpass
{
	// Whether the point-specular programs of a callback's vertex format exist (level geometry has none).
	UBOOL CanDrawSpecularLightsPass(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback);
	// The highlights of the second point list: characters (vertex format 2) take its first four lights in
	// one draw; other formats draw each light whose actor gives a highlight with a positive specular
	// radius in a draw of its own. Returns how many draws it made.
	INT DrawSpecularLightsPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FSpecularPassBlock& Block);
	// The highlights of the second projected list: each light whose actor gives a highlight and whose
	// alpha shadowing is Shadowed, a draw of its own through its picture (stage 0, projected), and a
	// second draw through the rain normal when the light wets the surface and the rain is on.
	INT DrawProjectedSpecularPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FSpecularPassBlock& Block, UBOOL Shadowed);
}
