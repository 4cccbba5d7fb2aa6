// The game's shader materials of reflecting, refracting and wet surfaces:
// glass, water, reflecting surfaces with dirt, and rain. Besides the family's
// answers, three of them add their own marking operations, which the family's
// MarkTextures and UnmarkTextures do not run.
#pragma once

#include "engine/Render/Materials/GameShaderSlots.h"
#include "engine/Render/RainDecals.h"

class AActor;
class UTexTransform;

// Bits of UGHX_glass_material::GlassFlags.
enum
{
	GLASS_ZWrite = 0x1,
	// Drawn into the shadow maps by the second pass.
	GLASS_CastsShadow = 0x2,
};

class UGHX_glass_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_glass_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UTexTransform* BaseTransform;
	UMaterial* Normal;
	UTexTransform* NormalTransform;
	UMaterial* Environment;
	UMaterial* HeightMap;
	BYTE HeightScale;
	DWORD GlassFlags;
	BYTE Alpha;
	BYTE SpecularLevel;
	BYTE FacingLevel;
	BYTE RenderScalarByte;
	BYTE EnvironmentBrightness;
	BYTE EnvironmentHue;
	BYTE EnvironmentSaturation;
	UMaterial* RainNormal;
	BYTE RainStrength;
	FLOAT RainScale;
	// The highlight's exponent (its share of the map and its level), the specular mask's share of its
	// map (the normal map's alpha) beside the specular level, and the weight of that alpha against the
	// map's red (255: the alpha alone).
	BYTE SpecularExponentMapFactor = 0;
	BYTE SpecularExponentLevel = 0;
	BYTE SpecularMaskMapFactor = 0;
	BYTE MaskWeight = 255;
	// The colour of the glass's surface, which its lights and ambient light (white at first).
	BYTE DiffuseBrightness = 255;
	BYTE DiffuseHue = 0;
	BYTE DiffuseSaturation = 255;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag4() override { return 1; }
	UBOOL RenderFlag5() override { return 0; }
	INT RenderValue1() override { return 1; }
	FLOAT RenderScalar1() override { return RenderScalarByte / 255.0f; }
	UBOOL RenderFlag7() override { return (GlassFlags & GLASS_CastsShadow) != 0; }
	UBOOL RenderFlag8() override { return Normal != nullptr; }
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;
	void Validate() override;

	virtual void MarkGlassTextures();
	virtual void UnmarkGlassTextures();
};

// Bit 0 of UGHX_water_material::PassFlags: the surface is drawn in render mode 1.
enum { WATER_ShadowMode = 0x1 };

class UGHX_water_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_water_material, URenderedMaterial, 0, Engine)

	UMaterial* Refraction;
	UMaterial* Environment;
	BYTE DeepBrightness;
	BYTE DeepHue;
	BYTE DeepSaturation;
	BYTE ShallowBrightness;
	BYTE ShallowHue;
	BYTE ShallowSaturation;
	BYTE HighlightBrightness;
	BYTE HighlightHue;
	BYTE HighlightSaturation;
	// The share of the shallow colour against the deep one, of 255.
	BYTE ColorMix;
	FLOAT WaveParamW;
	FLOAT WaveParamX;
	FLOAT WaveParamZ;
	// Written by the water surface's renderer before each draw: its patch set
	// (the ocean's patches), the ocean actor and its rectangle about the grid origin.
	UObject* OceanPatchSet;
	AActor* OceanActor;
	FLOAT OceanBoundsMin[3];
	FLOAT OceanBoundsMax[3];
	INT SurfaceValues[2];
	// The divisor of the depth the water's depth variant writes.
	FLOAT DepthScale;
	DWORD PassFlags;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS

	virtual void SetSurfaceValues(INT A, INT B);
	virtual void MarkWaterTextures() {}
	virtual void UnmarkWaterTextures();
};

class UGHX_reflection_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_reflection_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UMaterial* Dirt;
	UMaterial* CleanMask;
	BYTE ReflectionLevel;
	BYTE DirtLevel;
	// The base layer's texture transform, and the surface's colour and opacity over the reflection.
	UTexTransform* BaseTransform = nullptr;
	BYTE Opacity = 255;
	BYTE Brightness = 255;
	BYTE Hue = 0;
	BYTE Saturation = 255;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag2() override { return 1; }
	UBOOL RenderFlag3() override { return 1; }
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
};

class UGHX_rain_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_rain_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UTexTransform* BaseTransform;
	BYTE Opacity;
	BYTE Brightness;
	BYTE Hue;
	BYTE Saturation;
	BYTE Brightness2;
	BYTE Hue2;
	BYTE Saturation2;
	// Set by the render interface for each draw of a surface's rain decals.
	FRainDecalPlaces DecalPlaces;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag4() override { return 1; }
	UBOOL RenderFlag5() override { return 0; }
	INT RenderValue1() override { return 2; }
	FLOAT RenderScalar1() override { return 1.0f; }
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;

	virtual void MarkRainTextures() {}
	virtual void UnmarkRainTextures();
};
