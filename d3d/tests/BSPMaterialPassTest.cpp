// Level geometry in the lit basic material pass on the recording device: its
// programs and declaration at shader levels 2, 3 and 4, the light map on stage 9
// in the first pass alone, the zone's ambient, and six point lights in passes of
// four and two, with every constant worked out here.
#include "D3DDeviceFixture.h"

#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DShaderFamily.h"

#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <memory>

using namespace d3d9;

namespace
{
	class BSPMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		UTexture* MakeTexture(BYTE Grey)
		{
			UTexture* T = Make<UTexture>();
			T->Format = TEXFMT_RGBA8;
			T->Init(4, 4);
			for (BYTE& B : T->Mips(0).Data.Bytes) B = Grey;
			return T;
		}
		// Six lights along x, each brighter and wider than the one before, tinted orange.
		void PlaceSixLights()
		{
			Lights.clear();
			LightInfo.ListC.clear();
			for (INT i = 0; i < 6; ++i)
			{
				Lights.push_back(std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f));
				FSceneLight& L = *Lights.back();
				const FLOAT B = 0.5f + 0.1f * i;
				L.Location = FVector(100.f * i, 10.f, -20.f);
				L.Radius = 200.f + 50.f * i;
				L.Colour = L.SecondColour = FPlane(B, 0.5f * B, 0.25f * B, 1.f);
				LightInfo.ListC.push_back(&L);
			}
		}

		std::vector<std::unique_ptr<FSceneLight>> Lights;
		FPrimitiveLightInfo LightInfo;
		// Three vertices of level geometry's 28 bytes.
		d3dtest::FZeroTriangle Stream{28};
	};

	FLOAT FalloffRegister(FLOAT Radius)
	{
		const FLOAT K = 100.f / Radius;
		return -(K + K * K / 4.f);
	}
}

TEST_F(BSPMaterialPassTest, ALevelSurfaceIsLitByItsLightMapOnceAndBySixLightsInPassesOfFourAndTwo)
{
	const struct { const char* Name; AdapterProfile Adapter; INT Level; } Levels[] = {
		{ "shader model 3", AdapterProfile::ShaderModel3(), 3 },
		{ "shader model 2 with the longer programs", AdapterProfile::ShaderModel2(512), 2 },
	};
	for (const auto& C : Levels)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::Options().Adapter = C.Adapter;
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Level);
		// The adapter's extended limits stand for level 3, whose budget is four lights a pass.
		const UBOOL Model3 = Device->ShaderLevel >= 4;
		ASSERT_TRUE(Model3 || Device->SupportsPS2x);
		UTexture* NoLightMap = MakeTexture(0);
		UTexture* Default = MakeTexture(255);
		PlaceSharedTextures({ { 0, NoLightMap }, { 1, Default } });
		UTexture* Wall = MakeTexture(200);
		UTexture* LightMap = MakeTexture(64);
		PlaceSixLights();
		LightInfo.Ambient = FPlane(0.2f, 0.4f, 0.6f, 0.f);
		LightInfo.LightMap = LightMap->GetRenderInterface();

		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Wall, &Callback);
		ASSERT_EQ(Callback.Draws, 2);
		ASSERT_EQ(Observer().Draws().size(), Before + 2);

		// A texture has no basic inputs of its own: brightness 64 of white, the light scale 16 x 64/255.
		const FLOAT D = 64.f / 255.f, S = 16.f * 64.f / 255.f;
		FD3DShaderFamily* Family = Model3 ? nullptr : Device->Programs.Family(FAMILY_BSPBasic);
		ASSERT_TRUE(Model3 || Family);
		for (INT Pass = 0; Pass < 2; ++Pass)
		{
			SCOPED_TRACE(::testing::Message() << "pass " << Pass);
			const DeviceState& State = Observer().Draws()[Before + static_cast<size_t>(Pass)].State;
			const INT Count = Pass == 0 ? 4 : 2;
			DWORD Mask = 0;
			for (INT n = 0; n < Count; ++n) Mask |= 1u << n;
			// Fog is off and the mask weight is none: the switches are the lights'.
			IDirect3DVertexShader9* Vertex = Model3 ? Device->Programs.VertexC(VSC_LevelGeometryLit, 0) : Device->Programs.VertexB(VSB_LevelGeometryLit, 0);
			IDirect3DPixelShader9* Pixel = Model3 ? Device->Programs.PixelC(PSC_LevelGeometryLit) : Family->GetPermutation(Device->Direct3DDevice, Mask | 0x4000);
			EXPECT_NE(State.VertexShader, 0u);
			EXPECT_EQ(State.VertexShader, Observer().IdOf(Vertex));
			EXPECT_NE(State.PixelShader, 0u);
			EXPECT_EQ(State.PixelShader, Observer().IdOf(Pixel));
			EXPECT_NE(State.Declaration, 0u);
			EXPECT_EQ(State.Declaration, Observer().IdOf(Device->Programs.Declaration(VTYPE_LevelGeometry)));
			EXPECT_EQ(State.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Wall)->GetBaseTexture()));
			// The light map lights the first pass; the passes that add lights must not add it again.
			EXPECT_EQ(State.Textures[9], Observer().IdOf(RI->GetMaterialTexture(Pass == 0 ? LightMap : NoLightMap)->GetBaseTexture()));
			for (INT n = 0; n < 4; ++n) EXPECT_EQ(State.VertexBools[n] != 0, n < Count) << n;
			if (Model3)
				for (INT n = 0; n < 4; ++n) EXPECT_EQ(State.PixelBools[n] != 0, n < Count) << n;
			for (INT n = 0; n < Count; ++n)
			{
				const FSceneLight& L = *LightInfo.ListC[static_cast<size_t>(4 * Pass + n)];
				EXPECT_FLOAT_EQ(State.VertexConstants[102 + n][0], L.Location.X);
				EXPECT_FLOAT_EQ(State.VertexConstants[102 + n][2], L.Location.Z);
				const FLOAT Light[3] = { L.Colour.X, L.Colour.Y, L.Colour.Z };
				for (INT c = 0; c < 3; ++c) EXPECT_NEAR(State.PixelConstants[6 + 2 * n][c], S * D * Light[c], 1e-5f) << n << c;
				EXPECT_FLOAT_EQ(State.PixelConstants[6 + 2 * n][3], FalloffRegister(L.Radius));
			}
			// Twice the diffuse over the zone's ambient, in the first pass alone.
			const FLOAT Zone[3] = { 0.2f, 0.4f, 0.6f };
			for (INT c = 0; c < 3; ++c) EXPECT_NEAR(State.PixelConstants[15][c], Pass == 0 ? 2.f * D * Zone[c] : 0.f, 1e-6f) << c;
			if (Pass == 1)
			{
				EXPECT_EQ(State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
				EXPECT_EQ(State.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
				EXPECT_EQ(State.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			}
		}
		End(RI);
	}
}

// A surface without lights, ambient or fog still draws its light map once; without a light map either
// it draws once for its depth. The depth pre-pass draws it plain.
TEST_F(BSPMaterialPassTest, ASurfaceWithNothingButItsLightMapDrawsOnceAndOtherPassesDrawPlain)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	UTexture* NoLightMap = MakeTexture(0);
	PlaceSharedTextures({ { 0, NoLightMap }, { 1, MakeTexture(255) } });
	UTexture* LightMap = MakeTexture(64);
	const struct { const char* Name; UTexture* Map; INT PassMode; UBOOL Lit; } Cases[] = {
		{ "a light map", LightMap, 0, 1 },
		{ "no light map", nullptr, 0, 1 },
		{ "the depth pre-pass", LightMap, 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		LightInfo.LightMap = C.Map ? C.Map->GetRenderInterface() : nullptr;
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		RI->SetPassMode(C.PassMode);
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
		RI->RenderBasicMaterial(MakeTexture(200), &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& State = Observer().Draws().back().State;
		if (C.Lit)
		{
			EXPECT_EQ(State.PixelShader, Observer().IdOf(Device->Programs.PixelC(PSC_LevelGeometryLit)));
			EXPECT_EQ(State.Textures[9], Observer().IdOf(RI->GetMaterialTexture(C.Map ? C.Map : NoLightMap)->GetBaseTexture()));
		}
		else
			EXPECT_EQ(State.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
		RI->SetPassMode(0);
		End(RI);
	}
}

// Below shader level 2 the surface is drawn in one pass, its texture lit by its light map (stage 1) and
// the ambient, twice the diffuse over the zone's, in c0; a surface beyond the fog gets only the fog overlay.
TEST_F(BSPMaterialPassTest, AtShaderLevelOneTheLightMapAndTheAmbientLightTheSurfaceInOnePass)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(1);
	ASSERT_EQ(Device->ShaderLevel, 1);
	PlaceSharedTextures({ { 0, MakeTexture(0) }, { 1, MakeTexture(255) } });
	UTexture* Wall = MakeTexture(200);
	UTexture* LightMap = MakeTexture(64);
	LightInfo.LightMap = LightMap->GetRenderInterface();
	LightInfo.Ambient = FPlane(0.2f, 0.4f, 0.6f, 0.f);
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
	const size_t Before = Observer().Draws().size();
	RI->RenderBasicMaterial(Wall, &Callback);
	ASSERT_EQ(Callback.Draws, 1);
	ASSERT_GE(Observer().Draws().size(), Before + 1);
	const DeviceState& State = Observer().Draws()[Before].State;
	EXPECT_NE(State.PixelShader, 0u);
	EXPECT_EQ(State.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_LevelGeometryLightMapped)));
	EXPECT_NE(State.VertexShader, 0u);
	EXPECT_EQ(State.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Textured, VTYPE_LevelGeometry)));
	EXPECT_EQ(State.Declaration, Observer().IdOf(Device->Programs.Declaration(VTYPE_LevelGeometry)));
	EXPECT_EQ(State.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Wall)->GetBaseTexture()));
	EXPECT_EQ(State.Textures[1], Observer().IdOf(RI->GetMaterialTexture(LightMap)->GetBaseTexture()));
	const FLOAT D = 64.f / 255.f, Zone[3] = { 0.2f, 0.4f, 0.6f };
	for (INT c = 0; c < 3; ++c) EXPECT_NEAR(State.PixelConstants[0][c], 2.f * D * Zone[c], 1e-6f) << c;
	EXPECT_EQ(State.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);

	LightInfo.BeyondFog = 1;
	const size_t Fogged = Observer().Draws().size();
	RI->RenderBasicMaterial(Wall, &Callback);
	EXPECT_EQ(Callback.Draws, 1) << "only the fog overlay, which draws nothing without fog";
	for (size_t i = Fogged; i < Observer().Draws().size(); ++i)
		EXPECT_NE(Observer().Draws()[i].State.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_LevelGeometryLightMapped)));
	End(RI);
}
