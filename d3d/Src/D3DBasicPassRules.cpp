/*
 * Works out the numbers behind a basic pass: blended material bytes, light falloffs, how many
 * lights fit, and which registers the projected ones use. For shader model 2 the counts depend on
 * one another: BaseInstructions gives the starting cost, MaxPointLights divides what is left by
 * PointLightCost, and MaxProjectedLightsSM2 must be handed the total with the chosen point lights
 * added. The slot functions and ProjectedUploads then have to agree on the registers for the same
 * counts. Nothing here keeps state between calls.
 */
#include "d3d/D3DBasicPassRules.h"

#include <cmath>

namespace
{
	// From slot to slot the third number steps by 5, the sixth by 2 and the last by 1.
	// ProjectedUploads counts with the same strides and starts, so a change here needs the same
	// change there.
	const d3dpass::FProjectedSlot SlotA = { 4, 9, 103, 104, 5, 8, 9, 16 };
	const d3dpass::FProjectedSlot SlotB = { 5, 10, 108, 109, 6, 10, 11, 17 };
	const d3dpass::FProjectedSlot SlotC = { 6, 11, 113, 114, 7, 12, 13, 18 };
	// Shader model 2 has room for two projected lights: a pass with point lights takes the slots from the far end.
	const d3dpass::FProjectedSlot* const SlotsSM2[4] = { &SlotA, &SlotB, &SlotB, &SlotA };
	const d3dpass::FProjectedSlot* const SlotsSM3[3] = { &SlotA, &SlotB, &SlotC };

	INT Clamp(INT V, INT Low, INT High) { return V < Low ? Low : V > High ? High : V; }
	// What is left of the budget at Cost per light; never negative, so an over-spent pass takes none.
	INT Affordable(INT Instructions, INT Cost)
	{
		const INT Left = d3dpass::BASICPASS_Instructions - Instructions;
		return Left <= 0 || Cost <= 0 ? 0 : Left / Cost;
	}
}

namespace d3dpass
{
	void BlendMaterialStates(RIR_basic_material_state& Out, const RIR_basic_material_state& A, const RIR_basic_material_state& B, FLOAT T)
	{
		// A weight outside [0, 1] would take the bytes past 0..255.
		const FLOAT W = std::isfinite(T) ? (T < 0.0f ? 0.0f : T > 1.0f ? 1.0f : T) : 0.0f;
		// The cast drops the fraction: 10 and 20 at weight 0.25 give 12.5, stored as 12.
		for (INT i = 0; i < BMS_Count; ++i)
			Out.Values[i] = static_cast<BYTE>((1.0f - W) * A.Values[i] + W * B.Values[i]);
	}

	RIR_basic_material_state SelectMaterialState(const RIR_basic_material_state States[3], INT ChannelA, INT ChannelB, FLOAT T)
	{
		const INT A = Clamp(ChannelA, 0, 2), B = Clamp(ChannelB, 0, 2);
		if (A == B || T == 0.0f) return States[A];
		RIR_basic_material_state Out = States[A];
		BlendMaterialStates(Out, States[A], States[B], T);
		return Out;
	}

	UBOOL LightFalloff(FLOAT Radius, FLOAT& Out)
	{
		// Written as a negated test so that a NaN radius fails too; Out is left untouched on
		// failure.
		if (!(Radius > 0.0f) || !std::isfinite(Radius)) return 0;
		const FLOAT K = 100.0f / Radius;
		// A radius of 100 gives K = 1 and -0.5 * 2.5 = -1.25; a smaller radius gives a steeper
		// negative value.
		Out = -0.5f * K * (0.5f * K + 2.0f);
		return 1;
	}

	UBOOL CharacterSpecularFalloff(FLOAT Radius, FLOAT& Out)
	{
		if (!(Radius > 0.0f) || !std::isfinite(Radius)) return 0;
		const FLOAT G = Radius * 0.01f;
		Out = 2.0f / G - 0.5f / (G * G);
		return 1;
	}

	void FacingValues(BYTE FacingLevel, FLOAT& A, FLOAT& B)
	{
		// Level 0 is answered apart because B divides by A squared. Level 51 gives A = -0.2 and B
		// = -25.
		if (!FacingLevel)
		{
			A = B = 0.0f;
			return;
		}
		A = -FacingLevel / 255.0f;
		B = -1.0f / (A * A);
	}

	BYTE ScaledEnvironmentBrightness(BYTE Brightness, FLOAT EnvironmentScale, FLOAT FogFraction, FLOAT Coverage)
	{
		// Scales come from level data: the byte stays a byte whatever they are.
		auto ToByte = [](FLOAT V) -> BYTE { return !(V > 0.0f) ? 0 : V >= 255.0f ? 255 : static_cast<BYTE>(V); };
		// The first product is cut to a byte before fog is applied: 200 at scale 2 becomes 255,
		// not 400, and half fog at full coverage then gives 127.
		const BYTE Scaled = ToByte(Brightness * EnvironmentScale);
		return ToByte(Scaled * (1.0f - (1.0f - FogFraction) * Coverage));
	}

	INT BaseInstructions(const FBasicPassFeatures& F)
	{
		const UBOOL LevelOrCharacter = F.VertexFormat == 0 || F.VertexFormat == 2;
		INT I = F.VertexFormat == 0 ? 12 : 11;
		// Glass's lighting layer steps its height in one instruction more on every mesh format.
		const UBOOL ShortParallax = F.Glass ? F.VertexFormat == 0 : LevelOrCharacter;
		I += F.Parallax ? (ShortParallax ? 4 : 5) : 2;
		if (F.SpecularTerm) I += F.MaskWeightBelowFull ? 12 : 6;
		if (F.Glass ? F.VertexFormat != 0 : !LevelOrCharacter) I += F.Glass ? 3 : 1;
		I += F.Fog && !F.Glass ? 6 : 2;
		if (F.SecondTarget) I += 2;
		return I;
	}

	INT PointLightCost(const FBasicPassFeatures& F, INT ShaderLevel)
	{
		if (ShaderLevel == 3) return 0;
		return F.SpecularLights ? 18 : 5;
	}

	INT MaxPointLights(const FBasicPassFeatures& F, INT ShaderLevel, INT Instructions)
	{
		// This level needs its own answer: its light cost is 0, which Affordable would turn into
		// no lights at all.
		if (ShaderLevel == 3) return BASICPASS_MaxPointLights;
		const INT N = Affordable(Instructions, PointLightCost(F, ShaderLevel));
		return N < BASICPASS_MaxPointLights ? N : BASICPASS_MaxPointLights;
	}

	INT MaxProjectedLightsSM2(const FBasicPassFeatures& F, INT Count, UBOOL CharacterSpecular, INT Instructions)
	{
		INT Limit, Cost;
		if (F.VertexFormat == 2)
		{
			Limit = Count == 0 ? 2 : CharacterSpecular ? 0 : 1;
			Cost = (F.WrapLighting ? 12 : 8) + (CharacterSpecular ? 6 : 0);
		}
		else
		{
			Limit = Count == 0 ? 2 : Count <= 2 ? 1 : 0;
			Cost = F.SpecularLights ? 18 : 7;
		}
		const INT N = Affordable(Instructions, Cost);
		return N < Limit ? N : Limit;
	}

	INT MaxProjectedLightsSM3(UBOOL Character, INT Count)
	{
		const INT C = Clamp(Count, 0, BASICPASS_MaxPointLights);
		if (Character) return C < 3 ? 3 - C : 0;
		// Lights are taken while 2P stays below both register limits.
		const INT Room = (6 - C) < (8 - 2 * C) ? (6 - C) : (8 - 2 * C);
		// Rounds up, so 0 to 4 point lights leave 3, 3, 2, 1 and 0 projected lights, never more
		// than the three slots.
		return Room <= 0 ? 0 : (Room + 1) / 2;
	}

	const FProjectedSlot& ProjectedSlotSM2(INT Light, INT Count)
	{
		return *SlotsSM2[Clamp(Count == 0 ? Light : Light + 2, 0, 3)];
	}

	const FProjectedSlot& ProjectedSlotSM3(INT Light, INT Count)
	{
		return *SlotsSM3[Clamp(Count == 0 ? Light : 2 - Light, 0, 2)];
	}

	FProjectedUploads ProjectedUploads(UBOOL ShaderModel3, INT Count, INT Projected)
	{
		const INT P = Projected;
		FProjectedUploads U;
		U.VertexCount = 5 * P;
		U.PixelCount = 2 * P;
		U.WrapCount = P;
		// With point lights the run is placed by its end: one light under shader model 2 starts at
		// 113 - 5 = 108, SlotB's register, and two start at 103, SlotA's.
		U.VertexFirst = Count == 0 ? 103 : (ShaderModel3 ? 118 : 113) - 5 * P;
		U.PixelFirst = Count == 0 ? 8 : (ShaderModel3 ? 14 : 12) - 2 * P;
		U.WrapFirst = Count == 0 ? 16 : (ShaderModel3 ? 19 : 18) - P;
		return U;
	}
}
