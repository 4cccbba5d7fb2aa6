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
