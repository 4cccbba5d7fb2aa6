// Level geometry in the lit basic material pass on the recording device: its
// programs and declaration at shader levels 2, 3 and 4, the light map on stage 9
// in the first pass alone, the zone's ambient, and six point lights in passes of
// four and two, and a projected light in its slot, with every constant worked out here.
#include "D3DDeviceFixture.h"

#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DShaderFamily.h"

#include "engine/Level/Light.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <memory>
#include <vector>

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

	// The lit pass's two program sets: shader model 3, and shader model 2 with the longer programs (whose
	// budget is level 3's, four lights a pass).
	struct FLitLevel
	{
		const char* Name;
		AdapterProfile Adapter;
		INT Level;
	};
	const std::vector<FLitLevel>& LitLevels()
	{
		static const std::vector<FLitLevel> Levels = {
			{ "shader model 3", AdapterProfile::ShaderModel3(), 3 },
			{ "shader model 2 with the longer programs", AdapterProfile::ShaderModel2(512), 2 },
		};
		return Levels;
	}

	FLOAT FalloffRegister(FLOAT Radius)
	{
		const FLOAT K = 100.f / Radius;
		return -(K + K * K / 4.f);
	}
}

TEST_F(BSPMaterialPassTest, ALevelSurfaceIsLitByItsLightMapOnceAndBySixLightsInPassesOfFourAndTwo)
{
	for (const FLitLevel& C : LitLevels())
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenOn(C.Adapter));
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
			{
				for (INT n = 0; n < 4; ++n) EXPECT_EQ(State.PixelBools[n] != 0, n < Count) << n;
			}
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

// Below shader level 2 the surface's light map (stage 3, the light-mapped row) comes first, times the diffuse in c0,
// with half the ambient of the diffuse in c1, replacing what is there; each point light then adds a pass
// of its own (its place in c20, its colour times the diffuse and its falloff in c0, no ambient left in
// c1), and the surface's texture multiplies the sum at twice its value. A surface that no light of the
// pass reaches draws the light map and the texture in one pass of the same constants, the texture's
// colour in c2, replacing what is there. A surface beyond the fog gets only the fog overlay.
TEST_F(BSPMaterialPassTest, AtShaderLevelOneTheLightMapComesFirstThenEachLightThenTheTextureMultipliesThem)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	Device->SetShaderLevel(1);
	ASSERT_EQ(Device->ShaderLevel, 1);
	PlaceSharedTextures({ { 0, MakeTexture(0) }, { 1, MakeTexture(255) } });
	UTexture* Wall = MakeTexture(200);
	UTexture* LightMap = MakeTexture(64);
	const FLOAT D = 64.f / 255.f, Zone[3] = { 0.2f, 0.4f, 0.6f };
	for (const INT Count : { 0, 1, 2 })
	{
		SCOPED_TRACE(Count);
		PlaceSixLights();
		LightInfo.ListC.resize(static_cast<size_t>(Count));
		LightInfo.LightMap = LightMap->GetRenderInterface();
		LightInfo.Ambient = FPlane(Zone[0], Zone[1], Zone[2], 0.f);
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Wall, &Callback);
		const INT Passes = Count == 0 ? 1 : Count + 2;
		ASSERT_EQ(Callback.Draws, Passes);
		ASSERT_GE(Observer().Draws().size(), Before + static_cast<size_t>(Passes));
		const DeviceState& First = Observer().Draws()[Before].State;
		EXPECT_NE(First.PixelShader, 0u);
		EXPECT_EQ(First.PixelShader, Observer().IdOf(Device->Programs.PixelA(Count == 0 ? PSA_LevelGeometryLightMappedBase : PSA_LevelGeometryLightMapped)));
		EXPECT_NE(First.VertexShader, 0u);
		EXPECT_EQ(First.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_LevelGeometryLightMapped, VTYPE_LevelGeometry)));
		EXPECT_EQ(First.Declaration, Observer().IdOf(Device->Programs.Declaration(VTYPE_LevelGeometry)));
		EXPECT_EQ(First.Textures[3], Observer().IdOf(RI->GetMaterialTexture(LightMap)->GetBaseTexture()));
		EXPECT_EQ(First.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(First.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ZERO));
		for (INT c = 0; c < 4; ++c)
		{
			EXPECT_NEAR(First.PixelConstants[0][c], c < 3 ? D : 0.f, 1e-6f) << c;
			EXPECT_NEAR(First.PixelConstants[1][c], c < 3 ? 0.5f * D * Zone[c] : 0.f, 1e-6f) << c;
		}
		if (Count == 0)
		{
			EXPECT_EQ(First.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Wall)->GetBaseTexture()));
			EXPECT_EQ(First.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
			for (INT c = 0; c < 4; ++c) EXPECT_NEAR(First.PixelConstants[2][c], c < 3 ? 1.f : 0.f, 1e-6f) << c;
			End(RI);
			continue;
		}
		for (INT i = 0; i < Count; ++i)
		{
			SCOPED_TRACE(i);
			const DeviceState& Light = Observer().Draws()[Before + 1 + static_cast<size_t>(i)].State;
			EXPECT_NE(Light.PixelShader, 0u);
			EXPECT_EQ(Light.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_LevelGeometryOneLight)));
			EXPECT_NE(Light.VertexShader, 0u);
			EXPECT_EQ(Light.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_LevelGeometryOneLight, VTYPE_LevelGeometry)));
			EXPECT_EQ(Light.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
			EXPECT_EQ(Light.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			const FLOAT B = 0.5f + 0.1f * i;
			const FLOAT Place[4] = { 100.f * i, 10.f, -20.f, 0.f };
			const FLOAT Colour[4] = { B * D, 0.5f * B * D, 0.25f * B * D, d3dtest::PointLightAtten(200.f + 50.f * i) };
			const FLOAT NoAmbient[4] = { 0.f, 0.f, 0.f, 1.f };
			for (INT c = 0; c < 4; ++c)
			{
				EXPECT_NEAR(Light.VertexConstants[20][c], Place[c], 1e-4f) << c;
				EXPECT_NEAR(Light.PixelConstants[0][c], Colour[c], 1e-5f) << c;
				EXPECT_NEAR(Light.PixelConstants[1][c], NoAmbient[c], 1e-6f) << c;
			}
		}
		const DeviceState& Last = Observer().Draws()[Before + 1 + static_cast<size_t>(Count)].State;
		EXPECT_EQ(Last.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
		EXPECT_EQ(Last.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Textured, VTYPE_LevelGeometry)));
		EXPECT_EQ(Last.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Wall)->GetBaseTexture()));
		EXPECT_EQ(Last.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTCOLOR));
		EXPECT_EQ(Last.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_SRCCOLOR));
		End(RI);
	}

	LightInfo.BeyondFog = 1;
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
	const size_t Fogged = Observer().Draws().size();
	RI->RenderBasicMaterial(Wall, &Callback);
	EXPECT_EQ(Callback.Draws, 0) << "only the fog overlay, which draws nothing without fog";
	for (size_t i = Fogged; i < Observer().Draws().size(); ++i)
		EXPECT_NE(Observer().Draws()[i].State.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_LevelGeometryLightMapped)));
	End(RI);
}

// A projected light over a level surface takes the first slot of the lit pass when no point light
// comes with it: its place and projection (the way along the light over its radius in the third row)
// in c103-c107, its colour times the diffuse in pixel c8, its picture at stage 5 and switch 4, in the
// one pass that also lays the light map.
TEST_F(BSPMaterialPassTest, AProjectedLightOverALevelSurfaceTakesTheFirstSlotOfTheLightMapsPass)
{
	for (const FLitLevel& C : LitLevels())
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenOn(C.Adapter));
		Device->SetShaderLevel(C.Level);
		const UBOOL Model3 = Device->ShaderLevel >= 4;
		UTexture* NoLightMap = MakeTexture(0);
		PlaceSharedTextures({ { 0, NoLightMap }, { 1, MakeTexture(255) } });
		UTexture* Wall = MakeTexture(200);
		UTexture* LightMap = MakeTexture(64);
		UTexture* Picture = MakeTexture(180);
		ALight* Actor = Make<ALight>();
		Actor->ProjectedTexture = Picture;
		// A shadow value of 1: seen whole, the light is not alpha-shadowed.
		Actor->ShadowValue = 1.f;
		FSceneLight L(nullptr, FLightParams(), 1.f);
		L.Actor = Actor;
		L.Location = FVector(30.f, -20.f, 200.f);
		L.Direction = FVector(0.f, 0.f, -1.f);
		L.Radius = 400.f;
		L.Colour = FPlane(0.5f, 0.25f, 1.f, 1.f);
		L.CombinedLightMatrix = FMatrix();
		for (INT Row = 0; Row < 4; ++Row)
			for (INT Column = 0; Column < 4; ++Column) L.CombinedLightMatrix.M[Row][Column] = 0.01f * (4 * Row + Column + 1);
		LightInfo = FPrimitiveLightInfo();
		LightInfo.LightMap = LightMap->GetRenderInterface();
		LightInfo.ProjectedLights.push_back(&L);

		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Wall, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		ASSERT_EQ(Observer().Draws().size(), Before + 1);
		const DeviceState& State = Observer().Draws()[Before].State;
		FD3DShaderFamily* Family = Model3 ? nullptr : Device->Programs.Family(FAMILY_BSPBasic);
		ASSERT_TRUE(Model3 || Family);
		IDirect3DPixelShader9* Pixel = Model3 ? Device->Programs.PixelC(PSC_LevelGeometryLit) : Family->GetPermutation(Device->Direct3DDevice, (1u << 4) | 0x4000);
		EXPECT_NE(State.PixelShader, 0u);
		EXPECT_EQ(State.PixelShader, Observer().IdOf(Pixel));
		EXPECT_EQ(State.Textures[9], Observer().IdOf(RI->GetMaterialTexture(LightMap)->GetBaseTexture()));
		EXPECT_EQ(State.Textures[5], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
		for (INT n = 0; n < 8; ++n) EXPECT_EQ(State.VertexBools[n] != 0, n == 4) << n;
		if (Model3)
		{
			for (INT n = 0; n < 8; ++n) EXPECT_EQ(State.PixelBools[n] != 0, n == 4) << n;
		}
		EXPECT_FLOAT_EQ(State.VertexConstants[103][0], 30.f);
		EXPECT_FLOAT_EQ(State.VertexConstants[103][1], -20.f);
		EXPECT_FLOAT_EQ(State.VertexConstants[103][2], 200.f);
		for (INT Row : { 0, 1, 3 })
			for (INT c = 0; c < 4; ++c)
				EXPECT_FLOAT_EQ(State.VertexConstants[104 + Row][c], 0.01f * (4 * Row + c + 1)) << Row << c;
		// The way along the light over its radius: (-z + 200) / 400.
		const FLOAT Depth[4] = { 0.f, 0.f, -1.f / 400.f, 200.f / 400.f };
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(State.VertexConstants[106][c], Depth[c]) << c;
		// A texture's diffuse is brightness 64 of white, the light's colour scale 8 x 64/255.
		const FLOAT D = 64.f / 255.f, S = 8.f * 64.f / 255.f;
		const FLOAT Colour[3] = { 0.5f, 0.25f, 1.f };
		for (INT c = 0; c < 3; ++c) EXPECT_NEAR(State.PixelConstants[8][c], S * D * Colour[c], 1e-5f) << c;
		End(RI);
	}
}

// A shiny level surface under a highlight lamp and a highlight projector: the lamp takes the first
// light slot with its highlight's switch and colour, the projector the projected slot left beside one
// light with its highlight's; the shader-model-2 permutation is the one with those highlight switches.
TEST_F(BSPMaterialPassTest, AShinyLevelSurfaceTakesItsLampsAndItsProjectorsHighlightsInTheLightMapsPass)
{
	for (const FLitLevel& C : LitLevels())
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenOn(C.Adapter));
		Device->SetShaderLevel(C.Level);
		const UBOOL Model3 = Device->ShaderLevel >= 4;
		PlaceSharedTextures({ { 0, MakeTexture(0) }, { 1, MakeTexture(255) } });
		UGHX_basic_material* Floor = Make<UGHX_basic_material>();
		Floor->Base = MakeTexture(200);
		Floor->DiffuseBrightness = 128;
		Floor->SpecularMaskLevel = 255;
		Floor->MaskWeight = 255;
		Floor->SpecularBrightness = 64;
		ALight* LampActor = Make<ALight>();
		LampActor->LightTermFlags = ALight::LTF_Specular;
		LampActor->SpecularRadius = 200.f;
		ALight* ProjectorActor = Make<ALight>();
		ProjectorActor->LightTermFlags = ALight::LTF_Specular;
		ProjectorActor->ShadowValue = 1.f;
		ProjectorActor->ProjectedTexture = MakeTexture(180);
		FSceneLight Lamp(nullptr, FLightParams(), 1.f), Projector(nullptr, FLightParams(), 1.f);
		Lamp.Actor = LampActor;
		Lamp.Location = FVector(0.f, 0.f, 100.f);
		Lamp.Radius = 400.f;
		Lamp.Colour = FPlane(1.f, 1.f, 1.f, 1.f);
		Lamp.SecondColour = FPlane(0.8f, 0.4f, 0.2f, 1.f);
		Projector.Actor = ProjectorActor;
		Projector.Location = FVector(30.f, -20.f, 200.f);
		Projector.Direction = FVector(0.f, 0.f, -1.f);
		Projector.Radius = 400.f;
		Projector.Colour = FPlane(0.5f, 0.25f, 1.f, 1.f);
		Projector.SecondColour = FPlane(0.25f, 1.f, 0.5f, 1.f);
		LightInfo = FPrimitiveLightInfo();
		LightInfo.SecondPointLights.push_back(&Lamp);
		LightInfo.SecondProjectedLights.push_back(&Projector);

		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Floor, &Callback);
		ASSERT_EQ(Callback.Draws, 1) << "the lamp and the projector share the pass";
		const DeviceState& State = Observer().Draws()[Before].State;
		// Beside one light the projector takes the second slot on shader model 2 (switch 5, its highlight's 10,
		// colours c10 and c11) and the third on shader model 3 (switch 6, 11, c12 and c13).
		const INT Switch = Model3 ? 6 : 5, SpecularSwitch = Model3 ? 11 : 10, SpecularRegister = Model3 ? 13 : 11;
		const DWORD Expected = 1u | (1u << 8) | (1u << Switch) | (1u << SpecularSwitch) | (1u << 12);
		FD3DShaderFamily* Family = Model3 ? nullptr : Device->Programs.Family(FAMILY_BSPBasic);
		ASSERT_TRUE(Model3 || Family);
		IDirect3DPixelShader9* Pixel = Model3 ? Device->Programs.PixelC(PSC_LevelGeometryLit) : Family->GetPermutation(Device->Direct3DDevice, Expected);
		EXPECT_NE(State.PixelShader, 0u);
		EXPECT_EQ(State.PixelShader, Observer().IdOf(Pixel));
		if (Model3)
		{
			for (INT n = 0; n < 16; ++n) EXPECT_EQ(State.PixelBools[n] != 0, ((Expected >> n) & 1u) != 0) << n;
		}
		// The specular colour is brightness 64 of white; the lamp's highlight 16 x 64/255 of it over the
		// lamp's second colour, its falloff eight times the diffuse form of its specular radius
		// (q = 1/2: -8 (1/2 + 1/16) = -4.5); the projector's 8 x 64/255, no falloff.
		const FLOAT Spec = 64.f / 255.f;
		const FLOAT LampHighlight[3] = { 0.8f, 0.4f, 0.2f }, ProjectorHighlight[3] = { 0.25f, 1.f, 0.5f };
		for (INT c = 0; c < 3; ++c)
		{
			EXPECT_NEAR(State.PixelConstants[7][c], 16.f * Spec * Spec * LampHighlight[c], 1e-5f) << c;
			EXPECT_NEAR(State.PixelConstants[SpecularRegister][c], 8.f * Spec * Spec * ProjectorHighlight[c], 1e-5f) << c;
		}
		EXPECT_FLOAT_EQ(State.PixelConstants[7][3], -4.5f);
		EXPECT_FLOAT_EQ(State.PixelConstants[SpecularRegister][3], 0.f);
		End(RI);
	}
}
