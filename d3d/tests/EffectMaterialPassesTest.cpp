// The glow, thermal-view and remote-view material passes on the recording
// device: which phase draws what, the programs and constants each draw
// carries, the guards against zero divisors in stored materials, and the
// states the passes put back.
#include "MaterialPassRun.h"

#include "d3d/D3DEffectMaterialPasses.h"

#include "engine/Level/Light.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include "core/Math/Color.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace d3d9;
using d3dtest::FRow;

namespace
{
	// Each test here runs a table of cases through Run, which takes a callback that sets the
	// render interface up and one that renders the material, and gives back the recorded draws
	// with the device state each carried. Run can also fill a second state with what the pass left
	// behind. The two helpers below add the glow material and its expected colour.
	class EffectMaterialPassesTest : public d3dtest::MaterialPassRunTest
	{
	protected:
		// Hue 40 and saturation 200 are fixed so that a test can name the expected colour by its
		// brightness alone, as in Hsv(40, 200, 100). Changing them here means changing the
		// expectations in the glow tests as well.
		UGHX_glow_material* MakeGlow(DWORD Flags, BYTE Intensity = 100, UMaterial* Base = nullptr)
		{
			UGHX_glow_material* Glow = Make<UGHX_glow_material>();
			Glow->GlowMaterialFlags = Flags;
			Glow->GlowBrightness = Intensity;
			Glow->GlowHue = 40;
			Glow->GlowSaturation = 200;
			Glow->Base = Base;
			return Glow;
		}
		// The expected row comes from the engine's own conversion, so the tests pin which three
		// bytes reach the constant, not how a hue becomes a colour. It also gives values that can
		// be compared without a tolerance.
		static FRow Hsv(BYTE Hue, BYTE Saturation, BYTE Bright)
		{
			const FPlane P = appHSVToPlane(Hue, Saturation, Bright);
			return FRow{ P.X, P.Y, P.Z, P.W };
		}

	};
}

// The phase decides between nothing, the solid glow source and the additive glow.
TEST_F(EffectMaterialPassesTest, GlowDrawsBySceneTraversalPhase)
{
	enum { None, Source, Additive };
	// Pass mode 11 makes the opaque phase draw the additive glow, but a mirrored view takes that
	// back: draw pass 1 then behaves as if the mode were 0, with the solid source if flagged and
	// nothing if not. Draw pass 2 is additive whatever the mode, mirror or flag.
	const struct
	{
		const char* Name;
		INT DrawPass, PassMode;
		BYTE Mirror;
		DWORD Flags;
		INT Drawn;
	} Cases[] = {
		{ "opaque phase, not a source", 1, 0, 0, 0, None },
		{ "opaque phase, a source", 1, 0, 0, GLOWMAT_Opaque, Source },
		{ "translucent phase", 2, 0, 0, 0, Additive },
		{ "translucent phase, a source", 2, 0, 0, GLOWMAT_Opaque, Additive },
		{ "glow pass", 1, 11, 0, 0, Additive },
		{ "glow pass of a mirrored view", 1, 11, 1, 0, None },
		{ "glow pass of a mirrored view, a source", 1, 11, 1, GLOWMAT_Opaque, Source },
		{ "glow pass of a mirrored view, translucent phase", 2, 11, 1, 0, Additive },
		{ "another phase", 4, 0, 0, GLOWMAT_Opaque, None },
	};
	for (const auto& C : Cases)
	{
		// Names the case in a failure message. An ASSERT that fails inside the loop leaves the
		// whole test, so the cases after it do not run.
		SCOPED_TRACE(C.Name);
		UGHX_glow_material* Glow = MakeGlow(C.Flags);
		DeviceState After;
		const auto Draws = Run(
			VTYPE_StaticMesh,
			[&](FD3DRenderInterface* RI) {
				RI->DrawPass = C.DrawPass;
				RI->PassMode = C.PassMode;
				RI->MirrorFlag = C.Mirror;
				// A value other than 0, so that the mask put back after the pass (3) can be told
				// from the 0 the additive draw sets.
				RI->StencilWriteValue = 3;
			},
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) { RI->RenderGlowMaterial(Glow, CB); }, &After);
		// Has to be fatal: the lines below index Draws[0], which does not exist if nothing was
		// drawn.
		ASSERT_EQ(Draws.size(), C.Drawn == None ? 0u : 1u);
		if (C.Drawn == None) continue;
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.VertexShader, VertexA(VSA_Textured, VTYPE_StaticMesh));
		if (C.Drawn == Source)
		{
			EXPECT_EQ(S.PixelShader, PixelA(PSA_FlatColour));
			// The source is drawn at full brightness 255, although the material's own brightness
			// is 100; the additive draw further down carries the 100.
			EXPECT_EQ(Row(S.PixelConstants[0]), Hsv(40, 200, 255));
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
			EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 1u);
			continue;
		}
		EXPECT_EQ(S.PixelShader, PixelA(PSA_GlowPlain));
		// The comparison above would also hold if both sides were 0, so the id is checked against
		// 0 too. The same pair of checks recurs through the tests.
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(Row(S.VertexConstants[20]), Hsv(40, 200, 100));
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		// One and one is a plain sum: the glow can brighten the target but not darken it. Depth
		// and stencil writes are off, so the draw leaves nothing but colour behind.
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_STENCILWRITEMASK], 0u);
		// The glow amount in the destination alpha is kept whatever the path.
		EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_STENCILWRITEMASK], 3u);
		// 15 is red, green, blue and alpha (1 + 2 + 4 + 8); the glow draw itself wrote with 7,
		// which lacks the alpha bit.
		EXPECT_EQ(After.RenderStates[D3DRS_COLORWRITEENABLE], 15u);
	}
}

// Brightness grows with the square root of the distance in hundreds of units, clamped before the colour
// is made; the glow alpha follows the scene's glow level.
TEST_F(EffectMaterialPassesTest, GlowBrightnessGrowsWithDistanceAndIsClamped)
{
	// The growing factor is the root of distance / 100 and not below 1: 400 units give 2 and 100
	// becomes 200, 25 units would give 0.5 but stay at 100, 900 units give 3 and 300 is cut to
	// 255. The alphas fit 0.25 + level / 255 held to 0..1: level 51 gives 0.45, 255 would give
	// 1.25 and ends at 1, -200 ends at 0.
	const struct
	{
		const char* Name;
		DWORD Flags;
		BYTE Intensity;
		FLOAT Distance;
		INT GlowLevel;
		BYTE Expected;
		FLOAT Alpha;
	} Cases[] = {
		{ "400 units, growing", GLOWMAT_DistanceGrows, 100, 400.f, 0, 200, 0.25f },
		{ "400 units, not growing", 0, 100, 400.f, 51, 100, 0.45f },
		{ "within 100 units it does not shrink", GLOWMAT_DistanceGrows, 100, 25.f, 0, 100, 0.25f },
		{ "900 units clamp at 255", GLOWMAT_DistanceGrows, 100, 900.f, 255, 255, 1.f },
		{ "a level past the top clamps the alpha", 0, 10, 0.f, 400, 10, 1.f },
		{ "a negative level clamps the alpha", 0, 10, 0.f, -200, 10, 0.f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_glow_material* Glow = MakeGlow(C.Flags, C.Intensity);
		// The camera shares x and z with the object placed below and differs in y by exactly
		// Distance, 450 against 50 for 400 units. As the object is off the origin, a distance
		// measured from the origin would give another brightness.
		FVector Camera(30.f, C.Distance + 50.f, -10.f);
		const auto Draws = Run(
			VTYPE_StaticMesh,
			[&](FD3DRenderInterface* RI) {
				RI->DrawPass = 2;
				RI->GlowLevel = C.GlowLevel;
				RI->ViewLocation = &Camera;
				RI->SetTransform(TT_World, FMatrix::MakeTranslation(30.f, 50.f, -10.f), 1.f, 1.f);
			},
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) {
				RI->RenderGlowMaterial(Glow, CB);
				// The interface holds a pointer to the loop's local vector, so it is cleared
				// before Camera goes out of scope.
				RI->ViewLocation = nullptr;
			});
		ASSERT_EQ(Draws.size(), 1u);
		EXPECT_EQ(Row(Draws[0].State.VertexConstants[20]), Hsv(40, 200, C.Expected));
		EXPECT_NEAR(Draws[0].State.PixelConstants[0][3], C.Alpha, 1e-6f);
	}
}

// The volume glow: its rows, its programs by the callback's flag, and none for sprites; a zero depth
// gives a flat third axis instead of an infinite one.
TEST_F(EffectMaterialPassesTest, VolumeGlowProjectsTheVolumeThroughTheSurface)
{
	// The third row's z is 0.01 / depth, so depth 2 gives 0.005, and depth 0 is expected to give
	// 0. The sprite case leaves Third empty because its checks end before the rows are read.
	const struct
	{
		const char* Name;
		INT Format;
		BYTE FlagA;
		FLOAT Depth;
		bool Volume;
		INT Row;
		FRow Third;
	} Cases[] = {
		{ "depth 2", VTYPE_StaticMesh, 0, 2.f, true, VSA_GlowVolume, { 0.f, 0.f, 0.005f, 0.f } },
		{ "depth 0", VTYPE_StaticMesh, 0, 0.f, true, VSA_GlowVolume, { 0.f, 0.f, 0.f, 0.f } },
		{ "the callback's flag", VTYPE_StaticMesh, 1, 2.f, true, VSA_GlowVolumeFlagged, { 0.f, 0.f, 0.005f, 0.f } },
		{ "sprites glow plain", VTYPE_Sprite, 0, 2.f, false, VSA_Textured, {} },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_glow_material* Glow = MakeGlow(GLOWMAT_Volume);
		Glow->VolumeDepth = C.Depth;
		UTexture* Volume = MakeTexture();
		Glow->Volume = Volume;
		// The ids need the render interface, which the test gets hold of only inside Run's
		// callbacks, so they are carried out by reference.
		uint32_t VolumeId = 0, WhiteId = 0, CubeId = 0;
		const auto Draws = Run(
			C.Format, [&](FD3DRenderInterface* RI) { RI->DrawPass = 2; },
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) {
				RI->RenderGlowMaterial(Glow, CB);
				VolumeId = IdOfTexture(RI, Volume);
				WhiteId = IdOfTexture(RI, Shared[1]);
				CubeId = IdOfTexture(RI, Shared[2]);
			},
			nullptr, nullptr, C.FlagA);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.VertexShader, VertexA(C.Row, C.Format));
		// A sprite falls back to the plain glow programs even though the material has the volume
		// flag and a volume texture, so there are no volume stages or rows to check.
		if (!C.Volume)
		{
			EXPECT_EQ(S.PixelShader, PixelA(PSA_GlowPlain));
			continue;
		}
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, PixelA(PSA_GlowVolume));
		EXPECT_NE(S.PixelShader, 0u);
		// MakeGlow was given no base texture, and stage 0 is expected to hold the shared white one
		// in its place.
		EXPECT_EQ(S.Textures[0], WhiteId);
		EXPECT_EQ(S.Textures[1], VolumeId);
		EXPECT_EQ(S.Textures[3], CubeId);
		EXPECT_EQ(Row(S.VertexConstants[21]), (FRow{ 0.01f, 0.f, 0.f, 0.f }));
		EXPECT_EQ(Row(S.VertexConstants[22]), (FRow{ 0.f, 0.01f, 0.f, 0.f }));
		for (INT c = 0; c < 4; ++c) EXPECT_NEAR(S.VertexConstants[23][c], C.Third[c], 1e-7f) << c;
	}
}

// A volume transform spreads its rows over the volume's repeats.
TEST_F(EffectMaterialPassesTest, VolumeGlowTakesTheVolumeTransformsRows)
{
	// No volume texture is set: the draw is still expected, and just the three rows are compared.
	UGHX_glow_material* Glow = MakeGlow(GLOWMAT_Volume);
	Glow->VolumeDepth = 4.f;
	UTexTransform* T = Make<UTexTransform>();
	const FLOAT Rows[2][4] = { { 1.f, 2.f, 3.f, 4.f }, { 5.f, 6.f, 7.f, 8.f } };
	// Copies 32 bytes, two rows of four floats, so Transform must be at least that large. The
	// eight values differ, so a swapped row or column shows in the result.
	std::memcpy(T->Transform, Rows, sizeof(Rows));
	Glow->VolumeTransform = T;
	const auto Draws = Run(
		VTYPE_StaticMesh, [&](FD3DRenderInterface* RI) { RI->DrawPass = 2; },
		[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) { RI->RenderGlowMaterial(Glow, CB); });
	ASSERT_EQ(Draws.size(), 1u);
	const DeviceState& S = Draws[0].State;
	// The transpose of M: its columns, each down the four rows (A0..A3 · 20.48 but A3 as it is).
	for (INT c = 0; c < 4; ++c) EXPECT_NEAR(S.VertexConstants[21][c], (FRow{ 20.48f, 40.96f, 61.44f, 4.f })[c], 1e-4f) << c;
	// The first three values are scaled and the fourth is carried over: 5 · 20.48 = 102.4, 6 ·
	// 20.48 = 122.88, 7 · 20.48 = 143.36, then 8.
	for (INT c = 0; c < 4; ++c) EXPECT_NEAR(S.VertexConstants[22][c], (FRow{ 102.4f, 122.88f, 143.36f, 8.f })[c], 1e-4f) << c;
	// The transform leaves the depth axis alone: 0.01 / 4 = 0.0025, by the same rule as without a
	// transform.
	for (INT c = 0; c < 4; ++c) EXPECT_NEAR(S.VertexConstants[23][c], (FRow{ 0.f, 0.f, 0.0025f, 0.f })[c], 1e-7f) << c;
}

// The surface heat: the table by the sign of the heat and the vertex format, the heat constant, the fade
// with its zero guards, and the blended phase's alpha.
TEST_F(EffectMaterialPassesTest, ThermalSurfaceRowsAndConstants)
{
	// Fade holds, after its first value, 1 / end, start and 1 / (end - start): 1000 and 200 give
	// 0.001, 200 and 1/800. An end of 0 gives 0 for the first quotient, and end equal to start
	// gives 0 for the last, as with 500 and 500. The sprite is cold and still has a row of its
	// own.
	const struct
	{
		const char* Name;
		INT Format;
		FLOAT Heat;
		INT PassMode;
		INT FadeEnd, FadeStart;
		INT Row;
		FRow Fade;
		FLOAT Alpha;
	} Cases[] = {
		{ "warm static mesh", VTYPE_StaticMesh, 2.f, 0, 1000, 200, VSA_ThermalWarmMesh, { 0.02f, 0.001f, 200.f, 1.f / 800.f }, 1.f },
		{ "cold static mesh", VTYPE_StaticMesh, -2.f, 0, 1000, 200, VSA_ThermalLevel, { 0.02f, 0.001f, 200.f, 1.f / 800.f }, 1.f },
		{ "warm character", VTYPE_Skin, 2.f, 0, 1000, 200, VSA_ThermalWarmSkin, { 0.02f, 0.001f, 200.f, 1.f / 800.f }, 1.f },
		{ "cold character", VTYPE_Skin, -2.f, 0, 1000, 200, VSA_ThermalColdSkin, { 0.02f, 0.001f, 200.f, 1.f / 800.f }, 1.f },
		{ "sprite", VTYPE_Sprite, -2.f, 0, 1000, 200, VSA_ThermalSprite, { 0.02f, 0.001f, 200.f, 1.f / 800.f }, 1.f },
		{ "no fade range", VTYPE_StaticMesh, 2.f, 0, 0, 0, VSA_ThermalWarmMesh, { 0.02f, 0.f, 0.f, 0.f }, 1.f },
		{ "an empty fade", VTYPE_StaticMesh, 2.f, 0, 500, 500, VSA_ThermalWarmMesh, { 0.02f, 0.002f, 500.f, 0.f }, 1.f },
		{ "blended", VTYPE_StaticMesh, 2.f, 5, 1000, 200, VSA_ThermalWarmMesh, { 0.02f, 0.001f, 200.f, 1.f / 800.f }, 0.75f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_thermalvision_material* Thermal = Make<UGHX_thermalvision_material>();
		Thermal->SetThermalValue(C.Heat);
		// Set in every case, but just pass mode 5 is expected to use it as alpha; the others
		// expect 1.
		Thermal->SetThermalValue2(0.75f);
		// The end comes before the start in this call.
		Thermal->SetThermalPair(C.FadeEnd, C.FadeStart);
		DeviceState After;
		const auto Draws = Run(
			C.Format, [&](FD3DRenderInterface* RI) { RI->PassMode = C.PassMode; },
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) { RI->RenderThermalVisionMaterial(Thermal, CB); }, &After);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.VertexShader, VertexA(C.Row, C.Format));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, PixelA(PSA_ThermalSurface));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(Row(S.VertexConstants[21]), (FRow{ 0.7f, 0.3f, 1.f, 1.f }));
		// Heats of 2 and -2 expect the same constants, so in these checks the sign shows in the
		// choice of vertex program alone.
		EXPECT_EQ(Row(S.VertexConstants[22]), (FRow{ 0.f, 0.5f, 0.f, C.Alpha }));
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.VertexConstants[24][c], C.Fade[c]) << c;
		// The identity camera looks down z: the view way in object space, and depth along z.
		EXPECT_EQ(Row(S.VertexConstants[20]), (FRow{ 0.f, 0.f, 1.f, 1.f }));
		EXPECT_EQ(Row(S.VertexConstants[23]), (FRow{ 0.f, 0.f, 1.f, 0.f }));
		EXPECT_EQ(Row(S.VertexConstants[25]), (FRow{ 1.f, 0.f, 0.f, 0.f }));
		// Blending turns depth writes off but keeps the depth test at less-or-equal, unlike the
		// pre-pass case in the next test.
		const bool Blended = C.PassMode == 5;
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], Blended ? 1u : 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], Blended ? 0u : 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
	}
}

// Only a basic material with an alpha reference draws its tested depth first; the heat mask picks the
// sprite programs by the additive bit.
TEST_F(EffectMaterialPassesTest, ThermalDepthPrePassAndHeatMask)
{
	enum { Basic, BasicTested, Unlit, NoMaterial };
	// Original picks the material the thermal one wraps. A reference of 128 on a basic material
	// costs a second draw; a reference of 0, an unlit material or none does not. The last case has
	// a mask, a sprite and the additive bit, yet expects the surface program, since a mask counts
	// only together with a wrapped material.
	const struct
	{
		const char* Name;
		INT Original;
		bool Mask;
		INT Format;
		DWORD Flags;
		INT Pixel;
	} Cases[] = {
		{ "a basic material without a reference", Basic, false, VTYPE_StaticMesh, 0, PSA_ThermalSurface },
		{ "an alpha-tested basic material", BasicTested, false, VTYPE_StaticMesh, 0, PSA_ThermalSurface },
		{ "not a basic material", Unlit, false, VTYPE_StaticMesh, 0, PSA_ThermalSurface },
		{ "masked static mesh", Unlit, true, VTYPE_StaticMesh, 0, PSA_ThermalSurface },
		{ "masked sprite", Unlit, true, VTYPE_Sprite, 0, PSA_ThermalSprite },
		{ "masked additive sprite", Unlit, true, VTYPE_Sprite, THERMAL_Additive, PSA_ThermalSpriteAdditive },
		{ "a mask without the material it stands for", NoMaterial, true, VTYPE_Sprite, THERMAL_Additive, PSA_ThermalSurface },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_thermalvision_material* Thermal = Make<UGHX_thermalvision_material>();
		Thermal->SetThermalValue(1.f);
		Thermal->ThermalFlags = C.Flags;
		if (C.Original == Basic || C.Original == BasicTested)
		{
			UGHX_basic_material* B = Make<UGHX_basic_material>();
			B->AlphaRef = C.Original == BasicTested ? 128 : 0;
			B->Base = MakeTexture();
			Thermal->WrappedMaterial = B;
		}
		else if (C.Original == Unlit)
		{
			UGHX_unlit_material* U = Make<UGHX_unlit_material>();
			Thermal->WrappedMaterial = U;
		}
		UTexture* Mask = C.Mask ? MakeTexture() : nullptr;
		Thermal->ColorSource = Mask;
		uint32_t MaskId = 0, WhiteId = 0;
		DeviceState After;
		const auto Draws = Run(
			C.Format, nullptr,
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) {
				RI->RenderThermalVisionMaterial(Thermal, CB);
				MaskId = Mask ? IdOfTexture(RI, Mask) : 0u;
				WhiteId = IdOfTexture(RI, Shared[1]);
			},
			&After);
		const bool PrePass = C.Original == BasicTested;
		ASSERT_EQ(Draws.size(), PrePass ? 2u : 1u);
		// The heat draw is the last one in either case; with a pre-pass, Draws[0] is the depth
		// draw.
		const DeviceState& S = Draws.back().State;
		EXPECT_EQ(S.PixelShader, PixelA(C.Pixel));
		// After the pre-pass the depth buffer already holds the surface where the alpha test kept
		// it. Testing for equal depth then confines the heat to those pixels, and depth need not
		// be written again.
		EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(PrePass ? D3DCMP_EQUAL : D3DCMP_LESSEQUAL));
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], PrePass ? 0u : 1u);
		const bool Masked = C.Mask && C.Original != NoMaterial;
		EXPECT_EQ(S.Textures[0], Masked ? MaskId : WhiteId);
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHATESTENABLE], Masked ? 1u : 0u);
		if (Masked)
		{
			// Not equal to 0 drops just the texels whose alpha is exactly 0; an alpha of 1 out of
			// 255 is still drawn.
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_NOTEQUAL));
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAREF], 0u);
		}
		if (PrePass) EXPECT_EQ(Draws[0].State.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(After.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHATESTENABLE], 0u);
		if (Masked) EXPECT_EQ(After.RenderStates[D3DRS_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_ALWAYS));
	}
}

// In pass mode 4 the material draws one heat spot per listed source with an actor and nothing for the
// surface; a source without a radius gives no spot size rather than an infinite one.
TEST_F(EffectMaterialPassesTest, ThermalHeatSpotsOnePerListedSource)
{
	// A spot's size is 0.5 / radius: 50 gives 0.01, 25 gives 0.02, and 0 is expected to give 0.
	// Radii and WithActor run in parallel, one entry per source, while Sizes has one entry per
	// expected draw. The source of radius 100 has no actor and so no entry there.
	const struct
	{
		const char* Name;
		std::vector<FLOAT> Radii;
		std::vector<bool> WithActor;
		INT Format;
		std::vector<FLOAT> Sizes;
	} Cases[] = {
		{ "no sources", {}, {}, VTYPE_StaticMesh, {} },
		{ "radius 50", { 50.f }, { true }, VTYPE_StaticMesh, { 0.01f } },
		{ "a source without an actor is passed over", { 50.f, 100.f, 25.f }, { true, false, true }, VTYPE_StaticMesh, { 0.01f, 0.02f } },
		{ "radius 0", { 0.f }, { true }, VTYPE_StaticMesh, { 0.f } },
		{ "a character", { 50.f }, { true }, VTYPE_Skin, { 0.01f } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_thermalvision_material* Thermal = Make<UGHX_thermalvision_material>();
		FPrimitiveLightInfo Lights;
		for (size_t i = 0; i < C.Radii.size(); ++i)
		{
			FHeatSource Source;
			Source.Radius = C.Radii[i];
			// Intensity and x position differ from source to source, so a draw that took its
			// values from the wrong source fails.
			Source.Intensity = 0.5f + static_cast<FLOAT>(i);
			if (C.WithActor[i])
			{
				ALight* Actor = Make<ALight>();
				Actor->Location = FVector(10.f * static_cast<FLOAT>(i + 1), 20.f, 30.f);
				// Without an actor the field keeps the default FHeatSource gives it, which the
				// pass must take as none.
				Source.Actor = Actor;
			}
			Lights.HeatSources.push_back(Source);
		}
		DeviceState After;
		const auto Draws = Run(
			C.Format, [&](FD3DRenderInterface* RI) { RI->PassMode = 4; },
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) { RI->RenderThermalVisionMaterial(Thermal, CB); }, &After, &Lights);
		ASSERT_EQ(Draws.size(), C.Sizes.size());
		// d counts draws and i counts sources. They part once a source is passed over: in the
		// three-source case, source 2 is draw 1, at x = 30 with intensity 2.5 and size 0.02.
		size_t d = 0;
		for (size_t i = 0; i < C.Radii.size(); ++i)
		{
			if (!C.WithActor[i]) continue;
			SCOPED_TRACE(i);
			const DeviceState& S = Draws[d].State;
			EXPECT_EQ(Row(S.VertexConstants[20]), (FRow{ 10.f * static_cast<FLOAT>(i + 1), 20.f, 30.f, C.Sizes[d] }));
			EXPECT_EQ(Row(S.PixelConstants[0]), (FRow{ 0.f, 0.5f + static_cast<FLOAT>(i), 0.f, 0.f }));
			EXPECT_EQ(Row(S.VertexConstants[21]), (FRow{ 1.f, 0.f, 0.f, 0.f }));
			EXPECT_EQ(S.VertexShader, VertexA(C.Format == VTYPE_Skin ? VSA_HeatSpotSkin : VSA_HeatSpot, C.Format));
			EXPECT_NE(S.VertexShader, 0u);
			EXPECT_EQ(S.PixelShader, PixelA(PSA_HeatSpot));
			// Equal depth lets a spot land only where the depth buffer already holds this very
			// surface, so the surface's depth has to be there before pass mode 4 runs. Overlapping
			// spots add up through the one-and-one blend.
			EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_EQUAL));
			EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			// With wrapping, coordinates beyond the spot's texture would repeat it across the
			// surface; clamping holds its edge instead. The stages must go back to wrapping
			// afterwards, as checked below.
			EXPECT_EQ(S.SamplerStates[0][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
			EXPECT_EQ(S.SamplerStates[1][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
			++d;
		}
		EXPECT_EQ(After.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.SamplerStates[0][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_WRAP));
	}
}

// The vertex tables: formats outside them take the empty row 0.
TEST_F(EffectMaterialPassesTest, ThermalVertexRowTables)
{
	// The column is the vertex format, 0 to 12. Warm and cold differ at formats 1, 2 and 3 alone,
	// and the two other tables are empty from format 4 on. The rows are plain numbers, so
	// renumbering the vertex table means changing them here too.
	const struct
	{
		EThermalRowTable Table;
		INT Rows[13];
	} Cases[] = {
		{ THERMALROWS_Warm, { 76, 69, 28, 69, 0, 0, 0, 54, 54, 0, 0, 0, 0 } },
		{ THERMALROWS_Cold, { 76, 76, 27, 76, 0, 0, 0, 54, 54, 0, 0, 0, 0 } },
		{ THERMALROWS_HeatSpots, { 41, 41, 24, 41, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ THERMALROWS_Rvd, { 9, 64, 20, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
	};
	for (const auto& C : Cases)
		for (INT Format = 0; Format < 13; ++Format) EXPECT_EQ(appD3DThermalVertexRow(C.Table, Format), C.Rows[Format]) << C.Table << " " << Format;
	// One below and one past the table: both must give row 0 instead of reading outside it.
	EXPECT_EQ(appD3DThermalVertexRow(THERMALROWS_Warm, -1), 0);
	EXPECT_EQ(appD3DThermalVertexRow(THERMALROWS_Warm, 13), 0);
}

// The remote-view layers: scales of a hundredth of the layer's scale (four times along z), scrolled by
// time times speed, the mix and the colours; a zero scale gives a still layer, not an infinite one.
TEST_F(EffectMaterialPassesTest, RvdLayersMixAndPhase)
{
	const struct
	{
		const char* Name;
		INT DrawPass;
		FLOAT Scale1;
		bool Translucent;
	} Cases[] = {
		{ "opaque phase", 1, 1.f, false },
		{ "translucent phase", 2, 1.f, true },
		{ "zero scale", 1, 0.f, false },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_rvd_material* Rvd = Make<UGHX_rvd_material>();
		// Index 0 is layer 1's speed along x, index 5 layer 2's speed along z, and indices 6 and 7
		// are the two layers' scales. The remaining speeds stay 0.
		const FLOAT Values[8] = { 5.f, 0.f, 0.f, 0.f, 0.f, 1.f, C.Scale1, 2.f };
		std::memcpy(Rvd->RvdValues, Values, sizeof(Values));
		// These bytes reach the shaders as fractions of 255: 51 is 0.2 and 102 is 0.4.
		Rvd->RvdBytes[2] = 51;
		Rvd->RvdBytes[3] = 102;
		Rvd->RvdMode = 51;
		const FLOAT Level = 0.625f;
		// The pass takes this field's bits as a float, so they are copied unchanged; an assignment
		// to an integer field would turn 0.625 into 0. The value comes back in the last component
		// of pixel constant 1.
		std::memcpy(&Rvd->RvdFlags, &Level, sizeof(Level));
		const FLOAT Tint[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
		std::memcpy(Rvd->RvdScales, Tint, sizeof(Tint));
		uint32_t NoiseId = 0;
		DeviceState After;
		const auto Draws = Run(
			VTYPE_StaticMesh,
			[&](FD3DRenderInterface* RI) {
				RI->DrawPass = C.DrawPass;
				Viewport->CurrentTime = 2.0;
			},
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) {
				RI->RenderRvdMaterial(Rvd, CB);
				NoiseId = IdOfTexture(RI, Shared[17]);
			},
			&After);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.VertexShader, VertexA(VSA_RvdMesh, VTYPE_StaticMesh));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, PixelA(PSA_Rvd));
		EXPECT_NE(S.PixelShader, 0u);
		// Both layers sample the same noise texture, so what sets them apart is their rows:
		// constants 20 to 22 for layer 1 and 23 to 25 for layer 2.
		EXPECT_EQ(S.Textures[0], NoiseId);
		EXPECT_EQ(S.Textures[1], NoiseId);
		// The turn keeps lengths: each row's length is the layer's scale on that axis.
		const FLOAT S1 = C.Scale1 != 0.f ? 0.01f / C.Scale1 : 0.f;
		// Comparing lengths leaves the angle of the turn open. Scale 1 gives 0.01 along x and y
		// and 0.04 along z; layer 2's scale of 2 gives 0.005 and 0.02. A layer 1 scale of 0 gives
		// rows of length 0.
		for (INT r = 0; r < 3; ++r)
		{
			const FLOAT* V = S.VertexConstants[20 + r];
			EXPECT_NEAR(std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]), r == 2 ? 4.f * S1 : S1, 1e-6f) << r;
			const FLOAT* W = S.VertexConstants[23 + r];
			EXPECT_NEAR(std::sqrt(W[0] * W[0] + W[1] * W[1] + W[2] * W[2]), r == 2 ? 0.02f : 0.005f, 1e-6f) << r;
		}
		// Layer 1 scrolls 5 a second along x, layer 2 1 a second along z.
		EXPECT_NEAR(S.VertexConstants[20][3], 10.f, 1e-5f);
		// The time is 2, so speeds 5 and 1 give offsets 10 and 2. The offset is not multiplied by
		// the layer's scale: the zero-scale case expects the same 10.
		EXPECT_NEAR(S.VertexConstants[25][3], 2.f, 1e-5f);
		EXPECT_EQ(Row(S.VertexConstants[26]), (FRow{ 0.1f, 0.2f, 0.3f, 0.4f }));
		// The mix is passed with its complement, 51 / 255 = 0.2 and 1 - 0.2 = 0.8.
		EXPECT_EQ(Row(S.VertexConstants[27]), (FRow{ 0.2f, 0.8f, 0.f, 0.f }));
		EXPECT_EQ(Row(S.PixelConstants[0]), (FRow{ 0.f, 0.f, 0.4f, 0.2f }));
		EXPECT_EQ(Row(S.PixelConstants[1]), (FRow{ 0.f, 0.f, 0.f, 0.625f }));
		EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], C.Translucent ? 1u : 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], C.Translucent ? 0u : 1u);
		// The blend factors have no effect while blending is off, so they are checked in the
		// translucent phase alone.
		if (C.Translucent)
		{
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_SRCALPHA));
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
		}
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
	}
}
