// The basic pass's shared arithmetic, against values worked out by hand from
// the pass's rules: state blends, falloff terms and their refusal of lights
// without a radius, facing values, and the light budget of one pass.
#include "d3d/D3DBasicPassRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace d3dpass;

TEST(BasicPassRules, StateBlendsTruncateAndTheChosenStateStandsAloneWhenTheChannelsAgree)
{
	RIR_basic_material_state States[3];
	for (INT i = 0; i < BMS_Count; ++i)
	{
		States[0].Values[i] = 0;
		States[1].Values[i] = 255;
		States[2].Values[i] = static_cast<BYTE>(10 * i);
	}
	const struct { INT A, B; FLOAT T; BYTE Expected[3]; } Cases[] = {
		// Byte 0, byte 5 (FacingLevel) and byte 16 (RainStrength) of the result.
		{ 0, 1, 0.5f, { 127, 127, 127 } },
		{ 1, 2, 0.25f, { 191, 203, 231 } },
		{ 2, 2, 0.7f, { 0, 50, 160 } },
		{ 1, 0, 0.0f, { 255, 255, 255 } },
		// Channels past the three states are the last one; weights past 1 are 1.
		{ 9, 0, 2.0f, { 0, 0, 0 } },
		{ -3, 1, 1.0f, { 255, 255, 255 } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << C.A << " to " << C.B << " at " << C.T);
		const RIR_basic_material_state S = SelectMaterialState(States, C.A, C.B, C.T);
		EXPECT_EQ(S[BMS_SpecularExponentMapFactor], C.Expected[0]);
		EXPECT_EQ(S[BMS_FacingLevel], C.Expected[1]);
		EXPECT_EQ(S[BMS_RainStrength], C.Expected[2]);
	}
}

TEST(BasicPassRules, FalloffTermsAndLightsWithoutARadius)
{
	const struct { FLOAT Radius; UBOOL Taken; FLOAT Point, CharacterSpecular; } Cases[] = {
		{ 100.0f, 1, -1.25f, 1.5f },
		{ 200.0f, 1, -0.5f - 0.0625f, 1.0f - 0.125f },
		{ 50.0f, 1, -2.0f - 1.0f, 4.0f - 2.0f },
		{ 0.0f, 0, 0.0f, 0.0f },
		{ -10.0f, 0, 0.0f, 0.0f },
		{ std::numeric_limits<FLOAT>::quiet_NaN(), 0, 0.0f, 0.0f },
		{ std::numeric_limits<FLOAT>::infinity(), 0, 0.0f, 0.0f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Radius);
		FLOAT Point = 7.0f, Specular = 7.0f;
		EXPECT_EQ(LightFalloff(C.Radius, Point), C.Taken);
		EXPECT_EQ(CharacterSpecularFalloff(C.Radius, Specular), C.Taken);
		if (!C.Taken) continue;
		EXPECT_NEAR(Point, C.Point, 1e-5f);
		EXPECT_NEAR(Specular, C.CharacterSpecular, 1e-5f);
	}
}

TEST(BasicPassRules, FacingValuesAndTheEnvironmentBrightness)
{
	FLOAT A = 1.0f, B = 1.0f;
	FacingValues(0, A, B);
	EXPECT_EQ(A, 0.0f);
	EXPECT_EQ(B, 0.0f);
	FacingValues(255, A, B);
	EXPECT_EQ(A, -1.0f);
	EXPECT_EQ(B, -1.0f);
	FacingValues(51, A, B);
	EXPECT_NEAR(A, -0.2f, 1e-6f);
	EXPECT_NEAR(B, -25.0f, 1e-3f);

	// 200 x 0.9 = 180, then 180 x (1 - 0.5 x 0.5) = 135; scales from level data stay inside a byte.
	EXPECT_EQ(ScaledEnvironmentBrightness(200, 0.9f, 0.5f, 0.5f), 135);
	EXPECT_EQ(ScaledEnvironmentBrightness(200, 1.0f, 1.0f, 1.0f), 200);
	EXPECT_EQ(ScaledEnvironmentBrightness(200, 1.0f, 0.0f, 1.0f), 0);
	EXPECT_EQ(ScaledEnvironmentBrightness(200, 4.0f, 1.0f, 0.0f), 255);
	EXPECT_EQ(ScaledEnvironmentBrightness(200, -1.0f, 1.0f, 0.0f), 0);
	EXPECT_EQ(ScaledEnvironmentBrightness(200, std::numeric_limits<FLOAT>::quiet_NaN(), 1.0f, 0.0f), 0);
}

TEST(BasicPassRules, TheInstructionBudgetDecidesHowManyLightsAShaderModel2PassTakes)
{
	struct FCase
	{
		FBasicPassFeatures F;
		INT Instructions, Level2Points, Level2Projected;
	};
	auto Features = [](INT Format, UBOOL Parallax, UBOOL SpecularTerm, UBOOL SpecularLights, UBOOL Mask, UBOOL Fog, UBOOL Second) {
		FBasicPassFeatures F;
		F.VertexFormat = Format;
		F.Parallax = Parallax;
		F.SpecularTerm = SpecularTerm;
		F.SpecularLights = SpecularLights;
		F.MaskWeightBelowFull = Mask;
		F.Fog = Fog;
		F.SecondTarget = Second;
		return F;
	};
	const FCase Cases[] = {
		// 12 + 2 + 2: 48 left, 9 lights at 5 each, four at most; no point light leaves two projected at 7.
		{ Features(0, 0, 0, 0, 0, 0, 0), 16, 4, 2 },
		// 12 + 2 + 12 + 6 + 2 = 34: 30 left, one light at 18, one projected at 18.
		{ Features(0, 0, 1, 1, 1, 1, 1), 34, 1, 1 },
		// 11 + 5 + 12 + 1 + 6 = 35: 29 left, one light at 18.
		{ Features(1, 1, 1, 1, 1, 1, 0), 35, 1, 1 },
		// 11 + 2 + 6 + 1 + 6 + 2 = 28: 36 left, 7 at 5; projected at 7: 5, but two at most.
		{ Features(3, 0, 1, 0, 0, 1, 1), 28, 4, 2 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "format " << C.F.VertexFormat << " instructions " << C.Instructions);
		const INT I = BaseInstructions(C.F);
		EXPECT_EQ(I, C.Instructions);
		EXPECT_EQ(MaxPointLights(C.F, 2, I), C.Level2Points);
		// Shader level 3 takes four whatever the count, and they cost nothing.
		EXPECT_EQ(MaxPointLights(C.F, 3, 63), 4);
		EXPECT_EQ(PointLightCost(C.F, 3), 0);
		EXPECT_EQ(MaxProjectedLightsSM2(C.F, 0, 0, I), C.Level2Projected);
	}
	// Characters: parallax costs 4, no extra instruction for the format; 11 + 4 + 2 = 17.
	FBasicPassFeatures Character = Features(2, 1, 0, 0, 0, 0, 0);
	EXPECT_EQ(BaseInstructions(Character), 17);
	// Glass's lighting layer: parallax costs 5 on every mesh format, 3 for the format, 2 without fog.
	for (INT Format : { 1, 2, 3 })
	{
		FBasicPassFeatures Glass = Features(Format, 1, 0, 0, 0, 1, 0);
		Glass.Glass = 1;
		EXPECT_EQ(BaseInstructions(Glass), 11 + 5 + 3 + 2) << "glass on format " << Format;
		Glass.Parallax = 0;
		EXPECT_EQ(BaseInstructions(Glass), 11 + 2 + 3 + 2) << "glass on format " << Format;
	}
	EXPECT_EQ(MaxProjectedLightsSM2(Character, 0, 0, 17), 2);
	EXPECT_EQ(MaxProjectedLightsSM2(Character, 1, 0, 21), 1);
	EXPECT_EQ(MaxProjectedLightsSM2(Character, 2, 1, 32), 0);
	Character.WrapLighting = 1;
	// 64 - 50 = 14 left at 12 + 6 per light: none fits.
	EXPECT_EQ(MaxProjectedLightsSM2(Character, 0, 1, 50), 0);
	// A pass already over its budget takes no light rather than a negative number.
	EXPECT_EQ(MaxPointLights(Features(0, 0, 0, 0, 0, 0, 0), 2, 70), 0);
	EXPECT_EQ(MaxProjectedLightsSM2(Features(0, 0, 0, 0, 0, 0, 0), 0, 0, 70), 0);
	// Other formats: one projected light beside one or two point lights, none beside three.
	EXPECT_EQ(MaxProjectedLightsSM2(Features(1, 0, 0, 0, 0, 0, 0), 2, 0, 20), 1);
	EXPECT_EQ(MaxProjectedLightsSM2(Features(1, 0, 0, 0, 0, 0, 0), 3, 0, 20), 0);
}

TEST(BasicPassRules, ProjectedLightsOfShaderModel3AndTheirSlotsAndRegisterRuns)
{
	const INT Expected[5] = { 3, 3, 2, 1, 0 };
	for (INT Count = 0; Count <= 4; ++Count)
	{
		EXPECT_EQ(MaxProjectedLightsSM3(0, Count), Expected[Count]) << Count;
		EXPECT_EQ(MaxProjectedLightsSM3(1, Count), Count < 3 ? 3 - Count : 0) << Count;
	}
	// Without point lights the slots run forwards; beside them, from the far end.
	EXPECT_EQ(ProjectedSlotSM2(0, 0).PositionRegister, 103);
	EXPECT_EQ(ProjectedSlotSM2(1, 0).PositionRegister, 108);
	EXPECT_EQ(ProjectedSlotSM2(0, 1).PositionRegister, 108);
	EXPECT_EQ(ProjectedSlotSM2(1, 1).PositionRegister, 103);
	EXPECT_EQ(ProjectedSlotSM3(0, 0).Stage, 5);
	EXPECT_EQ(ProjectedSlotSM3(2, 0).Stage, 7);
	EXPECT_EQ(ProjectedSlotSM3(0, 2).MatrixRegister, 114);
	EXPECT_EQ(ProjectedSlotSM3(2, 2).WrapRegister, 16);
	EXPECT_EQ(ProjectedSlotSM2(9, 3).Switch, 4);

	const struct { UBOOL SM3; INT Count, P; FProjectedUploads U; } Cases[] = {
		{ 0, 0, 2, { 103, 10, 8, 4, 16, 2 } },
		{ 0, 1, 1, { 108, 5, 10, 2, 17, 1 } },
		{ 1, 1, 3, { 103, 15, 8, 6, 16, 3 } },
		{ 1, 2, 2, { 108, 10, 10, 4, 17, 2 } },
		{ 1, 3, 1, { 113, 5, 12, 2, 18, 1 } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "model 3 " << C.SM3 << " count " << C.Count << " projected " << C.P);
		const FProjectedUploads U = ProjectedUploads(C.SM3, C.Count, C.P);
		EXPECT_EQ(U.VertexFirst, C.U.VertexFirst);
		EXPECT_EQ(U.VertexCount, C.U.VertexCount);
		EXPECT_EQ(U.PixelFirst, C.U.PixelFirst);
		EXPECT_EQ(U.PixelCount, C.U.PixelCount);
		EXPECT_EQ(U.WrapFirst, C.U.WrapFirst);
		EXPECT_EQ(U.WrapCount, C.U.WrapCount);
	}
}
