// The game's richest shader material: base, normal, specular, environment,
// height and HDR maps with their transforms, two detail layers and a rain
// normal map, drawn in up to three passes of the render interface.
#pragma once

#include "engine/Render/Materials/GameShaderSlots.h"

class UTexTransform;

class UGHX_basic_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_basic_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UTexTransform* BaseTransform;
	UMaterial* Normal;
	UTexTransform* NormalTransform;
	UMaterial* SpecularMask;
	UTexTransform* SpecularMaskTransform;
	// Must hold a cube map.
	UMaterial* Environment;
	UMaterial* HeightMap;
	UMaterial* HDRMask;
	BYTE HeightScale;
	// Only 0 is valid; the editor reports anything else.
	BYTE SpecularSource;
	BYTE SpecularExponentLevel;
	BYTE SpecularMaskLevel;
	BYTE FacingLevel;
	BYTE RenderScalarByte;
	BYTE AlphaRef;
	BYTE LayerBrightness;
	BYTE LayerHue;
	BYTE LayerSaturation;
	BYTE DiffuseBrightness;
	BYTE LevelSwitch0;
	BYTE EnvironmentBrightness;
	UMaterial* DetailTexture1;
	UTexTransform* DetailTransform1;
	UMaterial* DetailTexture2;
	UTexTransform* DetailTransform2;
	UMaterial* RainNormal;
	BYTE RainStrength;
	FLOAT RainScale;
	// The switch value of the second and third render levels.
	BYTE LevelSwitch1;
	BYTE LevelSwitch2;
	// The rest of the blendable state: the specular mask's and exponent's share of their maps, the
	// weight of the mask map's alpha against its red, and the hue and saturation of the specular,
	// diffuse and environment colours (a saturation of 255 is white).
	BYTE SpecularExponentMapFactor = 0;
	BYTE SpecularMaskMapFactor = 0;
	BYTE MaskWeight = 0;
	BYTE SpecularBrightness = 0;
	BYTE SpecularHue = 0;
	BYTE SpecularSaturation = 255;
	BYTE DiffuseHue = 0;
	BYTE DiffuseSaturation = 255;
	BYTE EnvironmentHue = 0;
	BYTE EnvironmentSaturation = 255;
	// Characters' wrap lighting: the colour the light wraps round the shape with, and how far (0: none).
	BYTE WrapBrightness = 0;
	BYTE WrapHue = 0;
	BYTE WrapSaturation = 255;
	BYTE WrapLevel = 0;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag3() override { return 1; }
	UBOOL RenderFlag5() override { return 1; }
	FLOAT RenderScalar1() override { return RenderScalarByte / 255.0f; }
	UBOOL RenderFlag7() override { return 1; }
	UBOOL RenderFlag8() override { return Normal != nullptr; }
	UBOOL QueryTargetFlag(FRenderInterface* RI) override;
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	void SetTertiaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;
	void Validate() override;
};
