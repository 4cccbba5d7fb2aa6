// The environment pass that finishes the basic and glass materials: a cube-map
// reflection added over the lit surface, optionally through the normal map
// (with parallax from a height map), and the wet look of rain streaks drawn
// through the rain normal. The caller sets the blending; the pass adds.
#pragma once

#include "core/Base/CoreTypes.h"

namespace d3d9
{
	class IDirect3DBaseTexture9;
}
class FD3DRenderInterface;
class UMaterial;
struct FMaterialPassCallback;

struct FEnvironmentPassBlock
{
	// Stage 0 of the normal-mapped form; selects that form when set.
	d3d9::IDirect3DBaseTexture9* NormalTexture = nullptr;
	// Stage 0 of the rain draw.
	d3d9::IDirect3DBaseTexture9* RainNormalTexture = nullptr;
	d3d9::IDirect3DBaseTexture9* EnvironmentCube = nullptr;
	// Stage 2, read by the lit forms.
	d3d9::IDirect3DBaseTexture9* MaskTexture = nullptr;
	// Stage 4 while parallax is on.
	d3d9::IDirect3DBaseTexture9* HeightTexture = nullptr;
	FLOAT EnvironmentColor[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	// 0: no rain.
	FLOAT RainStrength = 0.0f;
	FLOAT RainScale = 0.0f;
	// Non-zero: no rain draw.
	BYTE RainRampOff = 0;
	FLOAT RainRampStart = 0.0f, RainRampEnd = 0.0f;
	FLOAT MaskFactor = 0.0f, MaskLevel = 0.0f;
	BYTE MaskWeight = 255;
	FLOAT HeightScale = 0.0f;
	BYTE SwitchA = 0;
	BYTE FogOn = 0;
	FLOAT ExtraX = 0.0f, ExtraY = 0.0f;
};

namespace d3dpass
{
	// The rain ramp over height: G = 1 / (End - Start) and R0 = Start x G for a ramp that rises,
	// else G = 0 and R0 = -1; On = 1 when End is not 0 and there is rain.
	struct FRainRamp
	{
		FLOAT On = 0.0f, G = 0.0f, R0 = -1.0f;
	};
	FRainRamp RainRamp(FLOAT Start, FLOAT End, FLOAT Amount);

	// What a material hands the pass of its textures: the cube map it reflects (false, with nothing
	// filled, unless its environment is a cube map), the mask (engine texture MaskFallback when none),
	// the rain normal (the flat normal when none or while the rain ramp is off), the height map while
	// the device takes the parallax step with a height scale, and the rain ramp of the interface.
	UBOOL GatherEnvironmentTextures(FD3DRenderInterface* RI, UMaterial* Environment, UMaterial* Mask, INT MaskFallback, UMaterial* RainNormal,
		UMaterial* HeightMap, BYTE HeightScale, FEnvironmentPassBlock& Out);

	// Whether the environment programs of a callback's vertex format exist at this level.
	UBOOL CanDrawEnvironmentPass(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback, UBOOL Lit, UBOOL Level4);
	// Lit: the mask, its weight and fog read (shader levels 2 to 4); Level4: the shader-model-3 programs.
	void DrawEnvironmentPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FEnvironmentPassBlock& Block, UBOOL Lit, UBOOL Level4);
	inline void DrawEnvironmentPassSM1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FEnvironmentPassBlock& Block)
	{
		DrawEnvironmentPass(RI, Callback, Block, 0, 0);
	}
	inline void DrawEnvironmentPassSM2(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FEnvironmentPassBlock& Block)
	{
		DrawEnvironmentPass(RI, Callback, Block, 1, 0);
	}
	inline void DrawEnvironmentPassSM3(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FEnvironmentPassBlock& Block)
	{
		DrawEnvironmentPass(RI, Callback, Block, 1, 1);
	}
}
