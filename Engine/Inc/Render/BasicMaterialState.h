// The blendable state of the general-purpose lit material: the bytes a vision
// mode blends between the material's own state and its two alternatives.
#pragma once

#include "core/Base/CoreTypes.h"

// The blendable bytes, in their stored order.
enum EBasicMaterialStateByte
{
	BMS_SpecularExponentMapFactor,
	BMS_SpecularExponentLevel,
	BMS_SpecularMaskMapFactor,
	BMS_SpecularMaskLevel,
	BMS_MaskWeight,
	BMS_FacingLevel,
	BMS_SpecularBrightness,
	BMS_SpecularHue,
	BMS_SpecularSaturation,
	BMS_DiffuseBrightness,
	BMS_DiffuseHue,
	BMS_DiffuseSaturation,
	BMS_EnvironmentBrightness,
	BMS_EnvironmentHue,
	BMS_EnvironmentSaturation,
	BMS_AlphaRef,
	BMS_RainStrength,
	BMS_Count
};

struct RIR_basic_material_state
{
	DWORD Leading = 0;
	BYTE Values[BMS_Count] = {};

	BYTE operator[](EBasicMaterialStateByte Index) const { return Values[Index]; }
	BYTE& operator[](EBasicMaterialStateByte Index) { return Values[Index]; }
};

class UTexture;

// What the basic material pass draws a material with: its base picture, its
// own state and the two alternatives a vision blend reaches, and a constant
// colour that scales its diffuse term. A material that offers no inputs draws
// with these defaults: the level's default texture, unit white diffuse.
struct FBasicMaterialInputs
{
	// None: the level's default texture.
	UTexture* Base = nullptr;
	RIR_basic_material_state States[3];
	FLOAT Tint[3] = {1.f, 1.f, 1.f};

	FBasicMaterialInputs()
	{
		// Brightness 64 is unit diffuse: the pass scales the light by 16/255 of it
		// and the diffuse colour again by 64/255.
		for (RIR_basic_material_state& S : States)
		{
			S[BMS_DiffuseBrightness] = 64;
			S[BMS_DiffuseSaturation] = 255;
			S[BMS_SpecularSaturation] = 255;
			S[BMS_EnvironmentSaturation] = 255;
		}
	}
};
