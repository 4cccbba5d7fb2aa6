// The arithmetic the basic and glass material passes share: the blended
// material state, light falloff terms, the facing values, and the budget that
// decides how many lights one pass of a shader-model-2 pixel shader can hold
// and where each projected light's constants go.
#pragma once

#include "engine/Render/BasicMaterialState.h"

namespace d3dpass
{
	// The state a vision blend shows: Channel A's when the channels agree or T is 0, else
	// each byte trunc((1 - T) a + T b). Channels are clamped to the three states, T to [0, 1].
	RIR_basic_material_state SelectMaterialState(const RIR_basic_material_state States[3], INT ChannelA, INT ChannelB, FLOAT T);
	void BlendMaterialStates(RIR_basic_material_state& Out, const RIR_basic_material_state& A, const RIR_basic_material_state& B, FLOAT T);

	// -(k + k^2 / 4) with k = 100 / Radius, the point-light falloff the pixel shaders take;
	// false (and nothing to upload) for a light without a positive radius.
	UBOOL LightFalloff(FLOAT Radius, FLOAT& Out);
	// 2/g - 0.5/g^2 with g = Radius / 100, the character specular falloff; false likewise.
	UBOOL CharacterSpecularFalloff(FLOAT Radius, FLOAT& Out);

	// The two values handed to the facing draw: -FacingLevel/255 and -1/A^2, both 0 without a facing level.
	void FacingValues(BYTE FacingLevel, FLOAT& A, FLOAT& B);
	// The environment brightness scaled by the light information's environment scale and dimmed by fog coverage.
	BYTE ScaledEnvironmentBrightness(BYTE Brightness, FLOAT EnvironmentScale, FLOAT FogFraction, FLOAT Coverage);

	// What a shader-model-2 permutation of the basic pass spends its 64 pixel instructions on.
	struct FBasicPassFeatures
	{
		INT VertexFormat = 0;
		UBOOL Parallax = 0;
		UBOOL SpecularTerm = 0;
		UBOOL SpecularLights = 0;
		UBOOL MaskWeightBelowFull = 0;
		UBOOL Fog = 0;
		UBOOL SecondTarget = 0;
		UBOOL WrapLighting = 0;
		// Glass's lighting layer: fog never, and two instructions more on the mesh formats.
		UBOOL Glass = 0;
	};
	enum { BASICPASS_Instructions = 64, BASICPASS_MaxPointLights = 4 };

	// The instructions a pass spends before any light.
	INT BaseInstructions(const FBasicPassFeatures& F);
	// How many point lights one pass takes (not characters): four at shader level 3, else what the
	// budget left after Instructions holds at its cost per light, at most four.
	INT MaxPointLights(const FBasicPassFeatures& F, INT ShaderLevel, INT Instructions);
	INT PointLightCost(const FBasicPassFeatures& F, INT ShaderLevel);
	// How many projected lights a shader-model-2 pass takes after Count point lights, with the
	// character specular switch on or off and Instructions spent.
	INT MaxProjectedLightsSM2(const FBasicPassFeatures& F, INT Count, UBOOL CharacterSpecular, INT Instructions);
	// The same for shader model 3, which counts constant registers instead of instructions.
	INT MaxProjectedLightsSM3(UBOOL Character, INT Count);

	// Where projected light d of a pass puts its switches, constants and texture.
	struct FProjectedSlot
	{
		INT Switch, SpecularSwitch, PositionRegister, MatrixRegister, Stage, DiffuseRegister, SpecularRegister, WrapRegister;
	};
	const FProjectedSlot& ProjectedSlotSM2(INT Light, INT Count);
	const FProjectedSlot& ProjectedSlotSM3(INT Light, INT Count);

	// The register runs a pass with Count point lights and Projected projected lights uploads.
	struct FProjectedUploads
	{
		INT VertexFirst, VertexCount, PixelFirst, PixelCount, WrapFirst, WrapCount;
	};
	FProjectedUploads ProjectedUploads(UBOOL ShaderModel3, INT Count, INT Projected);
}
