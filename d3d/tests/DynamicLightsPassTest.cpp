// The dynamic-lights pass on the recording device: which primitives it draws,
// the vertex program its lighting picks, the light block in object space with
// each light's falloff, the surface and fog registers, and the blend it leaves.
#include "D3DDeviceFixture.h"

#include "d3d/D3DPassRules.h"

#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Scene/SceneLight.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// A program for every row and entry the pass may pick, so that each is told apart by its id.
	const char* LightsPassSource(ED3DProgramSet Set, INT Index)
	{
		// Gives source for the six vertex rows 78 to 83 and for pixel entry 12. Any other request
		// gets null, so these are the sole entries this source can fill.
		if (Set == PROGRAMS_VertexA && Index >= 78 && Index <= 83) return "void gh_main() { gh_Position = gh_POSITION; }\n";
		if (Set == PROGRAMS_PixelA && Index == 12) return "void gh_main() { gh_Color0 = gh_PC[0]; }\n";
		return nullptr;
	}
}

// Runs the pass once for each case and compares the recorded vertex program with the one looked up
// by row and format. The expected rows follow a pattern: lights alone 78, lights and flag 79, flag
// alone 80, and fog adds 3 to each, so flag alone in fog is 83. Lights with a radius of zero or
// less count as no lights.
TEST_F(DeviceTest, TheDynamicLightsPassPicksItsProgramByWhatLightsThePrimitive)
{
	const struct
	{
		const char* Name;
		INT VertexFormat;
		BYTE FlagA;
		UBOOL UseList, ExtraLights, FogVariant;
		// One light is made per radius; an empty list leaves the primitive with no lights at all.
		std::vector<FLOAT> Radii;
		INT Row; // 0: nothing drawn
	} Cases[] = {
		{ "level geometry", 0, 1, 1, 1, 0, { 100.f }, 0 },
		{ "no light and no flag", 1, 0, 1, 0, 0, {}, 0 },
		{ "only lights without a radius", 1, 0, 1, 0, 0, { 0.f, -5.f }, 0 },
		{ "the list left out", 1, 0, 0, 0, 0, { 100.f }, 0 },
		{ "lit by the flag alone", 1, 1, 1, 0, 0, {}, 80 },
		{ "lit by its lights", 1, 0, 1, 0, 0, { 100.f }, 78 },
		{ "lit by both", 9, 1, 1, 0, 0, { 100.f }, 79 },
		{ "lit as if by lights", 9, 0, 0, 1, 0, {}, 78 },
		{ "fogged, the flag alone", 1, 1, 1, 0, 1, {}, 83 },
		{ "fogged, its lights", 1, 0, 1, 0, 1, { 100.f }, 81 },
		{ "fogged, both", 1, 1, 1, 0, 1, { 100.f }, 82 },
	};
	ASSERT_TRUE(Open());
	// The programs the device opened with are dropped first, so that lookups through the table
	// find those made from the source above.
	Device->Programs.Release();
	Device->Programs.Create(Device->Direct3DDevice, Device->MaxShaderLevel, &LightsPassSource);
	d3dtest::FZeroTriangle Stream(24);
	const DeviceObserver O = Observer();
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// This vector owns the lights while the primitive's list holds raw pointers to them.
		// Growing the vector moves the owning pointers but not the lights, so the listed addresses
		// stay good until the end of the case.
		std::vector<std::unique_ptr<FSceneLight>> Lights;
		FPrimitiveLightInfo Info;
		for (FLOAT Radius : C.Radii)
		{
			Lights.push_back(std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f));
			Lights.back()->Radius = Radius;
			Info.ListC.push_back(Lights.back().get());
		}
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(C.VertexFormat, &Info, C.FlagA);
		d3dpass::FLightPassParams Params;
		Params.PixelShader = 12;
		Params.UseLightList = C.UseList;
		Params.ExtraLights = C.ExtraLights;
		Params.FogVariant = C.FogVariant;
		// The device is shared by all cases, so the draw count is compared with its value just
		// before the pass.
		const size_t DrawsBefore = O.Draws().size();
		d3dpass::DrawDynamicLightsPass(RI, &Callback, Params);
		if (C.Row == 0)
		{
			// Nothing drawn is checked from three sides: the callback, the flag the pass reports
			// in its parameters, and the device's own record.
			EXPECT_EQ(Callback.Draws, 0);
			EXPECT_FALSE(Params.Drawn);
			EXPECT_EQ(O.Draws().size(), DrawsBefore);
		}
		else
		{
			// These two stop the test on failure, because the lines below read the last recorded
			// draw and need one to exist.
			ASSERT_EQ(Callback.Draws, 1);
			ASSERT_EQ(O.Draws().size(), DrawsBefore + 1);
			EXPECT_TRUE(Params.Drawn);
			const DeviceState& S = O.Draws().back().State;
			EXPECT_EQ(S.VertexShader, O.IdOf(Device->Programs.VertexA(C.Row, C.VertexFormat)));
			EXPECT_EQ(S.PixelShader, O.IdOf(Device->Programs.PixelA(12)));
			// Commits the cached states first, so that the blend read below is the one applied to
			// the device.
			Device->StateCache.CommitStates();
			EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaBlendEnable), 1u) << "blending is left on for the caller";
		}
		End(RI);
	}
}

TEST_F(DeviceTest, TheDynamicLightsPassUploadsFourLightsInObjectSpaceWithTheSurfaceAndFog)
{
	ASSERT_TRUE(Open());
	Device->Programs.Release();
	Device->Programs.Create(Device->Direct3DDevice, Device->MaxShaderLevel, &LightsPassSource);
	d3dtest::FZeroTriangle Stream(24);
	std::vector<std::unique_ptr<FSceneLight>> Lights;
	FPrimitiveLightInfo Info;
	// The light without a radius takes no place; the sixth finds none left.
	const struct { FLOAT Radius; FVector Where; FLOAT Falloff; } Placed[] = {
		{ 100.f, FVector(110.f, 20.f, 30.f), -1.5f },
		{ 0.f, FVector(0.f, 0.f, 0.f), 0.f },
		{ 200.f, FVector(10.f, 120.f, 30.f), -0.875f },
		{ 50.f, FVector(10.f, 20.f, 130.f), -2.f },
		{ 400.f, FVector(-90.f, 20.f, 30.f), -0.46875f },
		{ 25.f, FVector(0.f, 0.f, 0.f), 0.f },
	};
	for (const auto& P : Placed)
	{
		Lights.push_back(std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f));
		FSceneLight* L = Lights.back().get();
		L->Radius = P.Radius;
		L->Location = P.Where;
		// Red varies with the radius (100 gives 0.25, 400 gives 1), which tells the uploaded
		// colours apart and ties each to its light.
		L->Colour = FPlane(P.Radius / 400.f, 0.5f, 0.25f, 1.f);
		Info.ListC.push_back(L);
	}
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	FMatrix World = FMatrix::Identity;
	// The world matrix is a pure move, held in its fourth row, so going to object space only
	// subtracts (10, 20, 30).
	World.M[3][0] = 10.f;
	World.M[3][1] = 20.f;
	World.M[3][2] = 30.f;
	RI->SetTransform(TT_World, World, 1.f, 1.f);
	RI->SetFogState(1, 0.f, 100.f, 102, FColor(51, 102, 204), 255);
	d3dtest::FTriangleCallback Callback(1, &Info);
	d3dpass::FLightPassParams Params;
	Params.UseLightList = 1;
	Params.FogVariant = 1;
	Params.Color[0] = 0.5f;
	Params.Color[1] = 0.25f;
	Params.Color[2] = 1.f;
	Params.LightScale[0] = 2.f;
	Params.LightScale[1] = 4.f;
	Params.LightScale[2] = 0.5f;
	Params.Opacity = 0.75f;
	d3dpass::DrawDynamicLightsPass(RI, &Callback, Params);
	ASSERT_EQ(Callback.Draws, 1);
	ASSERT_EQ(Observer().Draws().size(), 1u);
	const DeviceState& S = Observer().Draws().back().State;

	// Indices into the placed lights: 1 has no radius, and 5 comes after the four places are
	// filled.
	const INT Taken[4] = { 0, 2, 3, 4 };
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(i);
		const auto& P = Placed[Taken[i]];
		EXPECT_NEAR(S.VertexConstants[20 + i][0], P.Where.X - 10.f, 1e-4f);
		EXPECT_NEAR(S.VertexConstants[20 + i][1], P.Where.Y - 20.f, 1e-4f);
		EXPECT_NEAR(S.VertexConstants[20 + i][2], P.Where.Z - 30.f, 1e-4f);
		// The expected falloffs fit -(4t - 2t*t) with t = 50 / radius. Radius 100 gives t = 0.5
		// and -(2 - 0.5) = -1.5; radius 400 gives t = 0.125 and -(0.5 - 0.03125) = -0.46875.
		EXPECT_FLOAT_EQ(S.VertexConstants[20 + i][3], P.Falloff);
		EXPECT_FLOAT_EQ(S.VertexConstants[24 + i][0], P.Radius / 400.f);
		EXPECT_FLOAT_EQ(S.VertexConstants[24 + i][1], 0.5f);
		EXPECT_FLOAT_EQ(S.VertexConstants[24 + i][2], 0.25f);
		// The light's own fourth colour component is 1, yet the register must hold 0.
		EXPECT_EQ(S.VertexConstants[24 + i][3], 0.f);
	}
	const FLOAT FogAlpha = 102.f / 255.f;
	// Colour times light scale: 0.5 * 2 = 1, 0.25 * 4 = 1, 1 * 0.5 = 0.5. The fourth component
	// carries the fog's 102 / 255 = 0.4.
	const FLOAT Surface[4] = { 1.f, 1.f, 0.5f, FogAlpha };
	// The colour without the light scale, with the opacity fourth.
	const FLOAT Plain[4] = { 0.5f, 0.25f, 1.f, 0.75f };
	// Identity view: the fog plane is the object's depth row over the fog range, offset by its place.
	const FLOAT FogPlane[4] = { 0.f, 0.f, 0.01f, 0.3f };
	for (INT c = 0; c < 4; ++c)
	{
		EXPECT_FLOAT_EQ(S.VertexConstants[28][c], Surface[c]) << "c28[" << c << "]";
		EXPECT_FLOAT_EQ(S.VertexConstants[29][c], Plain[c]) << "c29[" << c << "]";
		EXPECT_NEAR(S.VertexConstants[30][c], FogPlane[c], 1e-6f) << "c30[" << c << "]";
		EXPECT_EQ(S.VertexConstants[31][c], 0.f) << "c31[" << c << "]";
	}
	const FLOAT FogColour[4] = { 0.2f, 0.4f, 0.8f, FogAlpha };
	for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.PixelConstants[7][c], FogColour[c]) << "pixel c7[" << c << "]";
	End(RI);
}

// With the device's own programs the pass draws every mesh format it lights through a vertex program:
// static meshes (one stream, and with colours in a second) through the row of their lights, characters
// through the skinned program that row's character column takes; in fog through the fogged rows and the
// pixel program that goes over to the fog colour, on the second-target path through their pairs.
TEST_F(DeviceTest, TheDynamicLightsPassHasAProgramForStaticMeshesAndCharactersInAndOutOfFog)
{
	// The second-target path is taken at shader level 2.
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel2(96);
	ASSERT_TRUE(Open());
	Device->SetShaderLevel(2);
	ASSERT_EQ(Device->ShaderLevel, 2);
	FSceneLight Light(nullptr, FLightParams(), 1.f);
	Light.Radius = 100.f;
	Light.Colour = FPlane(1.f, 1.f, 1.f, 1.f);
	FPrimitiveLightInfo Info;
	Info.ListC.push_back(&Light);
	// FlagA: lit by the primitive's flag too (with the light) or alone (without it).
	const struct { const char* Name; INT Format; INT Stride; UBOOL Fog; UBOOL SecondTarget; BYTE FlagA; UBOOL Lights; INT Row; INT Pixel; } Cases[] = {
		{ "static mesh", 1, 28, 0, 0, 0, 1, VSA_DynamicLights, PSA_LitTranslucent },
		{ "character", 2, 36, 0, 0, 0, 1, VSA_DynamicLightsCharacter, PSA_LitTranslucent },
		{ "coloured static mesh", 3, 28, 0, 0, 0, 1, VSA_DynamicLights, PSA_LitTranslucent },
		{ "static mesh in fog", 1, 28, 1, 0, 0, 1, VSA_DynamicLightsFog, PSA_LitTranslucentFog },
		{ "character in fog", 2, 36, 1, 0, 0, 1, VSA_DynamicLightsCharacterFog, PSA_LitTranslucentFog },
		{ "coloured static mesh in fog", 3, 28, 1, 0, 0, 1, VSA_DynamicLightsFog, PSA_LitTranslucentFog },
		{ "character, second target", 2, 36, 0, 1, 0, 1, VSA_DynamicLightsCharacter, -PSB_LitTranslucent },
		{ "character in fog, second target", 2, 36, 1, 1, 0, 1, VSA_DynamicLightsCharacterFog, -PSB_LitTranslucentFog },
		{ "static mesh, flag and light", 1, 28, 0, 0, 1, 1, VSA_DynamicLightsColoured, PSA_LitTranslucent },
		{ "coloured static mesh, flag and light", 3, 28, 0, 0, 1, 1, VSA_DynamicLightsColoured, PSA_LitTranslucent },
		{ "character, flag and light", 2, 36, 0, 0, 1, 1, VSA_DynamicLightsColoured, PSA_LitTranslucent },
		{ "coloured static mesh, flag and light in fog", 3, 28, 1, 0, 1, 1, VSA_DynamicLightsColouredFog, PSA_LitTranslucentFog },
		{ "character, flag and light in fog", 2, 36, 1, 0, 1, 1, VSA_DynamicLightsColouredFog, PSA_LitTranslucentFog },
		{ "static mesh, the flag alone", 1, 28, 0, 0, 1, 0, VSA_VertexColoured, PSA_LitTranslucent },
		{ "coloured static mesh, the flag alone", 3, 28, 0, 0, 1, 0, VSA_VertexColoured, PSA_LitTranslucent },
		{ "character, the flag alone", 2, 36, 0, 0, 1, 0, VSA_VertexColoured, PSA_LitTranslucent },
		{ "coloured static mesh, the flag alone in fog", 3, 28, 1, 0, 1, 0, VSA_VertexColouredFog, PSA_LitTranslucentFog },
		{ "character, the flag alone in fog, second target", 2, 36, 1, 1, 1, 0, VSA_VertexColouredFog, -PSB_LitTranslucentFog },
	};
	const DeviceObserver O = Observer();
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The second stream is bound for format 3 alone; the other formats draw from the first.
		d3dtest::FZeroTriangle Stream(C.Stride), Colours(4);
		FD3DRenderInterface* RI = C.Format == 3 ? BeginWithStreams(Stream, Colours) : BeginWithStream(Stream);
		RI->SecondTargetEnabled = C.SecondTarget;
		d3dtest::FTriangleCallback Callback(C.Format, &Info, C.FlagA);
		d3dpass::FLightPassParams Params;
		// The caller passes the PixelA entry even for the second target; the cases with a negative
		// Pixel expect the pass to swap in the PixelB one itself.
		Params.PixelShader = C.Fog ? PSA_LitTranslucentFog : PSA_LitTranslucent;
		// The light stays in the primitive's list throughout, so turning the list off here is what
		// makes the "flag alone" cases.
		Params.UseLightList = C.Lights;
		Params.FogVariant = C.Fog;
		const size_t DrawsBefore = O.Draws().size();
		d3dpass::DrawDynamicLightsPass(RI, &Callback, Params);
		// Put back before the checks, because a failed ASSERT leaves the test at once.
		RI->SecondTargetEnabled = 0;
		ASSERT_EQ(O.Draws().size(), DrawsBefore + 1);
		const DeviceState& S = O.Draws().back().State;
		// Without this check, a program missing on both sides could pass the comparison below as 0
		// equal to 0.
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.VertexShader, O.IdOf(Device->Programs.VertexA(C.Row, C.Format)));
		// Without the flag, the plain row looked up with the mesh's format must give the same
		// program. A character thus gets its skinned program from either row.
		if (!C.FlagA) { EXPECT_EQ(S.VertexShader, O.IdOf(Device->Programs.VertexA(C.Fog ? VSA_DynamicLightsFog : VSA_DynamicLights, C.Format))); }
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(S.PixelShader, O.IdOf(C.Pixel > 0 ? Device->Programs.PixelA(C.Pixel) : Device->Programs.PixelB(-C.Pixel)));
		End(RI);
	}
	// The checks above would also hold if the lookup ignored the format; this one shows that
	// formats 1 and 2 get different programs from one row.
	EXPECT_NE(Device->Programs.VertexA(VSA_DynamicLights, 2), Device->Programs.VertexA(VSA_DynamicLights, 1)) << "characters are skinned";
}
