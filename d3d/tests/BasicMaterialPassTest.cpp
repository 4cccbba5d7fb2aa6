// The lit basic material pass on the recording device: the passes it draws
// for a primitive's point lights at shader levels 1 to 4, the constants each pass
// holds (computed here from the lights and the material), the character's
// per-vertex light block, and the level's engine textures it binds.
#include "D3DDeviceFixture.h"

#include "d3d/D3DBasicLevel1Pass.h"
#include "d3d/D3DShaderFamily.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/BasicMaterialState.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace d3d9;

namespace
{
	class BasicMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		// The viewport's player in a level whose effect textures are Textures.
		void PlaceLevel(const std::vector<UTexture*>& Textures)
		{
			std::vector<std::pair<INT, UTexture*>> Entries;
			for (size_t i = 0; i < Textures.size(); ++i) Entries.emplace_back(static_cast<INT>(i), Textures[i]);
			PlaceSharedTextures(Entries);
		}
		// A white light of the given radius at Where.
		FSceneLight* AddLight(const FVector& Where, FLOAT Radius, FLOAT Brightness = 1.f)
		{
			Lights.push_back(std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f));
			FSceneLight* L = Lights.back().get();
			L->Location = Where;
			L->Radius = Radius;
			L->Colour = L->SecondColour = FPlane(Brightness, 0.5f * Brightness, 0.25f * Brightness, 1.f);
			LightInfo.ListC.push_back(L);
			return L;
		}
		// White lights of these radii at Where, in place of the lights before, and the zone's ambient.
		void SetLights(const std::vector<FLOAT>& Radii, const FVector& Where, const FPlane& Ambient)
		{
			Lights.clear();
			LightInfo.ListC.clear();
			for (FLOAT R : Radii) AddLight(Where, R);
			LightInfo.Ambient = Ambient;
		}
		// Count lights in a row along x, Spacing apart, their radii growing by Step from First, in place of the lights before.
		void SetRowOfLights(INT Count, FLOAT Spacing, FLOAT First, FLOAT Step, const FPlane& Ambient)
		{
			Lights.clear();
			LightInfo.ListC.clear();
			for (INT i = 0; i < Count; ++i) AddLight(FVector(Spacing * i, 10.f, -20.f), First + Step * i);
			LightInfo.Ambient = Ambient;
		}
		// The viewing player's render flags, and Count lights at (10, 20, 30) of radii 200, 300, ... with the zone's ambient.
		void SetPlayerAndLights(DWORD RenderFlags, INT Count, const FPlane& Ambient)
		{
			Players.back()->RenderFlags = RenderFlags;
			std::vector<FLOAT> Radii;
			for (INT i = 0; i < Count; ++i) Radii.push_back(200.f + 100.f * i);
			SetLights(Radii, FVector(10.f, 20.f, 30.f), Ambient);
		}
		FD3DRenderInterface* Begin() { return BeginWithStream(Stream); }
		// Draws Basic over the fixture's triangle in Format (format 3 with its colour stream beside it)
		// with the callback's two settings, and checks the draw count and the first draw's programs.
		// Gives that draw's index, or -1 (the failure reported) when the pass drew too few.
		INT DrawCheckingTheFirstPrograms(FD3DRenderInterface* RI, UGHX_basic_material* Basic, INT Format,
			BYTE FlagA, BYTE FlagB, INT Draws, INT Row, INT Pixel)
		{
			FDeviceVertexStream* Streams[2] = { &Stream, &Colours };
			if (Format == 3) RI->SetVertexStreams(Streams, 2, nullptr, 0);
			d3dtest::FTriangleCallback Callback(Format, &LightInfo, FlagA);
			Callback.SettingB = FlagB;
			const size_t Before = Observer().Draws().size();
			RI->RenderBasicMaterial(Basic, &Callback);
			EXPECT_EQ(Callback.Draws, Draws);
			if (Observer().Draws().size() < Before + static_cast<size_t>(Draws))
			{
				ADD_FAILURE() << "the pass drew " << Observer().Draws().size() - Before << " of " << Draws << " draws";
				return -1;
			}
			const DeviceState& S = Observer().Draws()[Before].State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(Pixel)));
			EXPECT_NE(S.PixelShader, 0u);
			EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(Row, Format)));
			EXPECT_NE(S.VertexShader, 0u);
			return static_cast<INT>(Before);
		}

		std::vector<std::unique_ptr<FSceneLight>> Lights;
		FPrimitiveLightInfo LightInfo;
		d3dtest::FZeroTriangle Stream{36};
		// The second static-mesh format reads its colours from a second stream.
		d3dtest::FZeroTriangle Colours{4};
	};
}

TEST_F(BasicMaterialPassTest, SixPointLightsGiveTwoAdditivePassesWithTheirConstants)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	UTexture* Default = MakeTexture();
	PlaceLevel({ nullptr, Default });
	// A constant colour: white diffuse tinted by its colour.
	UConstantColor* Paint = Make<UConstantColor>();
	Paint->Color = FColor(255, 128, 0);
	for (INT i = 0; i < 6; ++i) AddLight(FVector(100.f * i, 10.f, -20.f), 200.f + 50.f * i, 0.5f + 0.1f * i);
	LightInfo.Ambient = FPlane(0.2f, 0.4f, 0.6f, 1.f);

	FD3DRenderInterface* RI = Begin();
	// The object sits at (50, 0, 0): its world-to-local moves the lights by -50 in x.
	FMatrix World = appD3DIdentityMatrix();
	World.M[3][0] = 50.f;
	RI->SetTransform(TT_World, World, 1.f, 1.f);
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	const size_t Before = Observer().Draws().size();
	RI->RenderBasicMaterial(Paint, &Callback);
	ASSERT_EQ(Callback.Draws, 2);
	ASSERT_EQ(Observer().Draws().size(), Before + 2);

	// A constant colour's diffuse: 90/255 of white, each times the tint; the light's scale its default
	// brightness byte of 64 at 16/255.
	const FLOAT D = 90.f / 255.f, S = 16.f * 64.f / 255.f;
	const FLOAT Tint[3] = { 1.f, 128.f / 255.f, 0.f };
	const FD3DTexture* Bound = RI->GetMaterialTexture(Default);
	ASSERT_NE(Bound, nullptr);
	for (INT Pass = 0; Pass < 2; ++Pass)
	{
		SCOPED_TRACE(::testing::Message() << "pass " << Pass);
		const DeviceState& State = Observer().Draws()[Before + static_cast<size_t>(Pass)].State;
		EXPECT_EQ(State.VertexShader, Observer().IdOf(Device->Programs.VertexC(13, 1)));
		EXPECT_EQ(State.PixelShader, Observer().IdOf(Device->Programs.PixelC(25)));
		EXPECT_NE(State.PixelShader, 0u);
		EXPECT_EQ(State.Textures[0], Observer().IdOf(Bound->GetBaseTexture()));
		const INT Count = Pass == 0 ? 4 : 2;
		for (INT n = 0; n < 4; ++n)
		{
			EXPECT_EQ(State.PixelBools[n] != 0, n < Count) << n;
			EXPECT_EQ(State.VertexBools[n] != 0, n < Count) << n;
		}
		for (INT n = 0; n < Count; ++n)
		{
			const FSceneLight& L = *LightInfo.ListC[static_cast<size_t>(4 * Pass + n)];
			EXPECT_FLOAT_EQ(State.VertexConstants[102 + n][0], L.Location.X - 50.f);
			EXPECT_FLOAT_EQ(State.VertexConstants[102 + n][1], L.Location.Y);
			EXPECT_FLOAT_EQ(State.VertexConstants[102 + n][2], L.Location.Z);
			const FLOAT Light[3] = { L.Colour.X, L.Colour.Y, L.Colour.Z };
			for (INT c = 0; c < 3; ++c) EXPECT_NEAR(State.PixelConstants[6 + 2 * n][c], S * D * Tint[c] * Light[c], 1e-5f) << n << c;
			EXPECT_FLOAT_EQ(State.PixelConstants[6 + 2 * n][3], d3dtest::PointLightAtten(L.Radius));
		}
		// The ambient (twice the diffuse over the zone's) is the first pass's alone, which replaces; the second adds.
		const FLOAT Zone[3] = { 0.2f, 0.4f, 0.6f };
		for (INT c = 0; c < 3; ++c)
		{
			const FLOAT Ambient = Pass == 0 ? 2.f * D * Tint[c] * Zone[c] : 0.f;
			EXPECT_NEAR(State.PixelConstants[15][c], Ambient, 1e-6f) << c;
			EXPECT_NEAR(State.VertexConstants[125][c], Ambient, 1e-6f) << c;
		}
		// The first pass replaces the colour (keeping the scene target's alpha), the second adds.
		EXPECT_EQ(State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(State.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(State.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(Pass == 0 ? D3DBLEND_ZERO : D3DBLEND_ONE));
		EXPECT_EQ(State.RenderStates[D3DRS_SEPARATEALPHABLENDENABLE], 1u);
		// The last pass on the scene-texture path writes the alpha.
		EXPECT_EQ(State.RenderStates[D3DRS_SRCBLENDALPHA], static_cast<uint32_t>(Pass == 1 ? D3DBLEND_ONE : D3DBLEND_ZERO));
		EXPECT_EQ(State.RenderStates[D3DRS_DESTBLENDALPHA], static_cast<uint32_t>(Pass == 1 ? D3DBLEND_ZERO : D3DBLEND_ONE));
	}
	Device->StateCache.CommitStates();
	EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaBlendEnable), 0u);
	EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
	End(RI);
}

TEST_F(BasicMaterialPassTest, LightsTheShadersCannotTakeAndPassesThatAddNothing)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	PlaceLevel({});
	const struct { const char* Name; std::vector<FLOAT> Radii; FPlane Ambient; INT Draws; } Cases[] = {
		// Nothing to add still draws once: the depth and a black colour.
		{ "no light, no ambient", {}, FPlane(0, 0, 0, 0), 1 },
		{ "ambient only", {}, FPlane(0.5f, 0.5f, 0.5f, 1), 1 },
		// A light without a radius has no falloff: it is passed over, not drawn in a pass of its own.
		{ "lights without a radius", { 0.f, -5.f, 300.f }, FPlane(0, 0, 0, 0), 1 },
		{ "exactly four", { 100.f, 100.f, 100.f, 100.f }, FPlane(0, 0, 0, 0), 1 },
		{ "five", { 100.f, 100.f, 100.f, 100.f, 100.f }, FPlane(0, 0, 0, 0), 2 },
	};
	FD3DRenderInterface* RI = Begin();
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetLights(C.Radii, FVector(0, 0, 0), C.Ambient);
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		RI->RenderBasicMaterial(nullptr, &Callback);
		EXPECT_EQ(Callback.Draws, C.Draws);
		// Without a default texture in the level nothing is bound at stage 0.
		EXPECT_EQ(Observer().Draws().back().State.Textures[0], 0u);
	}
	End(RI);
}

// On shader model 2 the pixel program is the characters' family, which reads no switch.
// On shader model 2 the pixel program is the characters' family, which reads no switch; below
// it the lights pass is followed by the base texture's, and the lights are not brightened fourfold.
TEST_F(BasicMaterialPassTest, ACharacterTakesFourDiffuseLightsPerVertexInOnePass)
{
	const struct { const char* Name; AdapterProfile Adapter; INT Model; } Levels[] = {
		{ "shader model 3", AdapterProfile::ShaderModel3(), 3 },
		{ "shader model 2", AdapterProfile::ShaderModel2(96), 2 },
		{ "shader level 1", AdapterProfile::ShaderModel1(), 1 },
	};
	for (const auto& C : Levels)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenOn(C.Adapter));
		Device->SetShaderLevel(C.Model);
		const UBOOL Model3 = C.Model == 3, Level1 = C.Model == 1;
		PlaceLevel({});
		Lights.clear();
		LightInfo.ListC.clear();
		for (INT i = 0; i < 5; ++i) AddLight(FVector(10.f * i, 0.f, 0.f), 100.f * (i + 1));
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(2, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(nullptr, &Callback);
		// The diffuse block takes four lights and the list is then done: one pass (and the base texture's at level 1).
		ASSERT_EQ(Callback.Draws, Level1 ? 2 : 1);
		const DeviceState& State = Observer().Draws()[Before].State;
		FD3DShaderFamily* Family = Device->Programs.Family(FAMILY_CharacterBasic);
		ASSERT_EQ(Family != nullptr, !Level1);
		IDirect3DVertexShader9* Vertex = Model3 ? Device->Programs.VertexC(5, 2)
			: Level1 ? Device->Programs.VertexA(VSA_CharacterLights, 2) : Device->Programs.VertexB(5, 2);
		IDirect3DPixelShader9* Pixel = Model3 ? Device->Programs.PixelC(5)
			: Level1 ? Device->Programs.PixelA(PSA_CharacterLights) : Family->GetPermutation(Device->Direct3DDevice, 1);
		EXPECT_EQ(State.VertexShader, Observer().IdOf(Vertex));
		EXPECT_NE(State.VertexShader, 0u);
		EXPECT_EQ(State.PixelShader, Observer().IdOf(Pixel));
		EXPECT_NE(State.PixelShader, 0u);
		if (Family)
		{
			EXPECT_STREQ(Family->GetName(), "CHR_BasicMaterial");
		}
		EXPECT_EQ(State.VertexBools[0], Level1 ? 0 : 1);
		EXPECT_EQ(State.PixelBools[0], Model3 ? 1 : 0);
		const FLOAT Scale = (Level1 ? 1.f : 4.f) * 64.f / 255.f;
		for (INT k = 0; k < 4; ++k)
		{
			const FSceneLight& L = *LightInfo.ListC[static_cast<size_t>(k)];
			EXPECT_FLOAT_EQ(State.VertexConstants[20 + k][0], L.Location.X);
			EXPECT_NEAR(State.VertexConstants[24 + k][0], Scale * L.Colour.X, 1e-6f);
			EXPECT_NEAR(State.VertexConstants[24 + k][1], Scale * L.Colour.Y, 1e-6f);
			EXPECT_FLOAT_EQ(State.VertexConstants[24 + k][3], d3dtest::PointLightAtten(L.Radius));
		}
		EXPECT_FLOAT_EQ(State.VertexConstants[28][3], 5.f);
		if (Level1)
		{
			EXPECT_EQ(Observer().Draws()[Before + 1].State.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
		}
		End(RI);
	}
}

TEST_F(BasicMaterialPassTest, FormatsWithoutLitProgramsDrawPlain)
{
	ASSERT_TRUE(Open(32, 32));
	PlaceLevel({});
	AddLight(FVector(0, 0, 0), 100.f);
	FD3DRenderInterface* RI = Begin();
	const struct { INT Level; INT Format; } Cases[] = { { 1, 9 }, { 4, 9 }, { 2, 12 }, { 4, 4 } };
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "level " << C.Level << " format " << C.Format);
		Device->ShaderLevel = C.Level;
		d3dtest::FTriangleCallback Callback(C.Format, &LightInfo);
		RI->RenderBasicMaterial(nullptr, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		EXPECT_EQ(Observer().Draws().back().State.PixelShader, Observer().IdOf(Device->Programs.PixelA(46)));
	}
	End(RI);
}

TEST_F(BasicMaterialPassTest, EngineTexturesComeFromTheViewingPlayersLevel)
{
	ASSERT_TRUE(Open(32, 32));
	FD3DRenderInterface* RI = Begin();
	EXPECT_EQ(RI->GetEngineTexture(1), nullptr) << "no player";
	End(RI);
	std::vector<UTexture*> Table;
	for (INT i = 0; i < 23; ++i) Table.push_back(MakeTexture());
	PlaceLevel(Table);
	RI = Begin();
	const struct { INT Index; INT Entry; } Cases[] = { { 0, 0 }, { 1, 1 }, { 20, 20 }, { 21, 22 }, { 22, 22 }, { 23, -1 }, { -1, -1 }, { 1000, -1 } };
	for (const auto& C : Cases)
		EXPECT_EQ(RI->GetEngineTexture(C.Index), C.Entry < 0 ? nullptr : Table[static_cast<size_t>(C.Entry)]) << C.Index;
	// A material without a picture of its own binds the level's entry 22 in the plain pass.
	d3dtest::FTriangleCallback Callback(9, nullptr);
	RI->RenderBasicMaterialPass(&Callback, nullptr);
	EXPECT_EQ(Observer().Draws().back().State.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Table[22])->GetBaseTexture()));
	End(RI);
	// A player outside any level has none.
	Players.back()->LevelInfo = nullptr;
	RI = Begin();
	EXPECT_EQ(RI->GetEngineTexture(1), nullptr);
	End(RI);
}

// The placeholder basic materials never light what they are handed: even a
// constant colour, which the lit pass would take, draws plain with entry 22.
TEST_F(BasicMaterialPassTest, PlaceholderBasicMaterialsDrawPlainWithEngineTexture22)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	std::vector<UTexture*> Table;
	for (INT i = 0; i < 23; ++i) Table.push_back(MakeTexture());
	PlaceLevel(Table);
	UConstantColor* Paint = Make<UConstantColor>();
	Paint->Color = FColor(255, 128, 0);
	AddLight(FVector(0.f, 10.f, -20.f), 200.f);
	using FPass = void (FRenderInterface::*)(UMaterial*, FMaterialPassCallback*);
	const struct { const char* Name; FPass Pass; INT VertexFormat; } Cases[] = {
		{ "static mesh", &FRenderInterface::RenderSTMBasicMaterial, 1 },
		{ "character", &FRenderInterface::RenderCHRBasicMaterial, 2 },
		{ "level geometry", &FRenderInterface::RenderBSPBasicMaterial, 1 },
	};
	FD3DRenderInterface* RI = Begin();
	const uint32_t Entry22 = Observer().IdOf(RI->GetMaterialTexture(Table[22])->GetBaseTexture());
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::FTriangleCallback Callback(C.VertexFormat, &LightInfo);
		(RI->*C.Pass)(Paint, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& State = Observer().Draws().back().State;
		EXPECT_EQ(State.Textures[0], Entry22);
		EXPECT_EQ(State.PixelShader, Observer().IdOf(Device->Programs.PixelA(46)));
		EXPECT_EQ(State.VertexShader, Observer().IdOf(Device->Programs.VertexA(35, C.VertexFormat)));
	}
	// The same colour through the basic material itself is lit.
	d3dtest::FTriangleCallback Lit(1, &LightInfo);
	RI->RenderBasicMaterial(Paint, &Lit);
	ASSERT_GE(Lit.Draws, 1);
	EXPECT_EQ(Observer().Draws().back().State.PixelShader, Observer().IdOf(Device->Programs.PixelC(25)));
	End(RI);
}

TEST_F(BasicMaterialPassTest, EachPassesSwitchesAreRecordedWithTheVertexFormatOnce)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	UTexture* Default = MakeTexture();
	PlaceLevel({ nullptr, Default });
	UConstantColor* Paint = Make<UConstantColor>();
	Paint->Color = FColor(255, 128, 0);
	for (INT i = 0; i < 6; ++i) AddLight(FVector(100.f * i, 10.f, -20.f), 200.f, 1.f);
	enginetest::TempDir Dir;
	const std::string Path = Dir.Path + "/masks.bin";
	Device->RecordFile = FString(enginetest::Wide(Path).c_str());

	FD3DRenderInterface* RI = Begin();
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	const size_t Before = Observer().Draws().size();
	// Drawn twice: the second time meets only masks already recorded.
	RI->RenderBasicMaterial(Paint, &Callback);
	RI->RenderBasicMaterial(Paint, &Callback);
	End(RI);
	const auto& Draws = Observer().Draws();
	ASSERT_EQ(Draws.size(), Before + 4);
	std::string Expected;
	for (size_t d = Before; d < Before + 2; ++d)
	{
		INT Pixel[16], Vertex[8];
		for (INT i = 0; i < 16; ++i) Pixel[i] = Draws[d].State.PixelBools[i];
		for (INT i = 0; i < 8; ++i) Vertex[i] = Draws[d].State.VertexBools[i];
		const DWORD Mask = appShaderSwitchMask(Pixel, Vertex, 1);
		for (INT b = 0; b < 4; ++b) Expected += static_cast<char>((Mask >> (8 * b)) & 0xFF);
	}
	ASSERT_EQ(Expected.size(), 8u);
	ASSERT_NE(Expected.substr(0, 4), Expected.substr(4, 4)) << "four lights and then two";
	EXPECT_EQ(enginetest::ReadFile(Path), Expected);
	Device->RecordFile = FString();
}

// On shader model 2 the switches choose a permutation of the static meshes'
// family rather than reaching the device: the same six lights give the same
// two passes, four lights and then two, with an adapter of the short and of
// the long shader-model-2 programs alike.
TEST_F(BasicMaterialPassTest, ShaderModelTwoDrawsThePassesThroughPermutationsOfTheFamily)
{
	const struct { const char* Name; INT Slots; UBOOL PS2x; } Adapters[] = {
		{ "ps_2_0", 96, 0 },
		{ "ps_2_x", 512, 1 },
	};
	for (const auto& A : Adapters)
	{
		SCOPED_TRACE(A.Name);
		ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel2(A.Slots)));
		Device->SetShaderLevel(2);
		ASSERT_EQ(Device->ShaderLevel, 2);
		ASSERT_EQ(Device->SupportsPS2x, A.PS2x);
		FD3DShaderFamily* Family = Device->Programs.Family(FAMILY_StaticMeshBasic);
		ASSERT_NE(Family, nullptr);
		EXPECT_STREQ(Family->GetName(), "STM_BasicMaterial");
		// The four lights, two projected lights, glass's switch, the four highlights, the fog and the parallax step.
		EXPECT_EQ(Family->GetUsedBits(), 0xAFBFu);
		UTexture* Default = MakeTexture();
		PlaceLevel({ nullptr, Default });
		SetRowOfLights(6, 100.f, 200.f, 50.f, FPlane(0.2f, 0.4f, 0.6f, 1.f));

		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(nullptr, &Callback);
		ASSERT_EQ(Callback.Draws, 2);
		const DWORD Masks[2] = { 0xFu, 0x3u };
		for (INT Pass = 0; Pass < 2; ++Pass)
		{
			SCOPED_TRACE(::testing::Message() << "pass " << Pass);
			const DeviceState& State = Observer().Draws()[Before + static_cast<size_t>(Pass)].State;
			EXPECT_EQ(State.VertexShader, Observer().IdOf(Device->Programs.VertexB(11, 1)));
			EXPECT_NE(State.VertexShader, 0u);
			EXPECT_EQ(State.PixelShader, Observer().IdOf(Family->GetPermutation(Device->Direct3DDevice, Masks[Pass])));
			EXPECT_NE(State.PixelShader, 0u);
			for (INT n = 0; n < 16; ++n) EXPECT_EQ(State.PixelBools[n], 0) << "pixel switch " << n << " reached the device";
			for (INT n = 0; n < 4; ++n) EXPECT_EQ(State.VertexBools[n] != 0, n < (Pass == 0 ? 4 : 2)) << n;
			EXPECT_FLOAT_EQ(State.PixelConstants[6 + 2 * (Pass == 0 ? 3 : 1)][3], d3dtest::PointLightAtten(LightInfo.ListC[static_cast<size_t>(Pass == 0 ? 3 : 5)]->Radius));
		}
		// One program per mask met.
		EXPECT_EQ(Family->GetEntryCount(), 2);
		// With the second target on, the family of its path draws.
		FD3DShaderFamily* Second = Device->Programs.Family(FAMILY_StaticMeshBasicHDR);
		ASSERT_NE(Second, nullptr);
		EXPECT_STREQ(Second->GetName(), "STM_BasicMaterialHDR");
		RI->SecondTargetEnabled = 1;
		RI->RenderBasicMaterial(nullptr, &Callback);
		RI->SecondTargetEnabled = 0;
		ASSERT_EQ(Callback.Draws, 4);
		EXPECT_EQ(Observer().Draws().back().State.PixelShader, Observer().IdOf(Second->GetPermutation(Device->Direct3DDevice, 0x3u)));
		End(RI);
	}
}

// Below shader level 2 a static mesh adds its lights a pass each, the first replacing the colour
// and carrying the ambient, then multiplies the base texture in at twice its value.
TEST_F(BasicMaterialPassTest, ShaderLevelOneAddsEachLightThenMultipliesTheBaseTexture)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	ASSERT_EQ(Device->ShaderLevel, 1);
	UTexture* Default = MakeTexture();
	PlaceLevel({ nullptr, Default });
	const struct { const char* Name; std::vector<FLOAT> Radii; FPlane Ambient; std::vector<INT> Pixel; } Cases[] = {
		{ "three lights, one without a radius", { 100.f, 0.f, 300.f }, FPlane(0.2f, 0.4f, 0.6f, 1.f), { PSA_OneLight, PSA_OneLight, PSA_Textured } },
		{ "ambient only", {}, FPlane(0.2f, 0.4f, 0.6f, 1.f), { PSA_FlatColour, PSA_Textured } },
		// Nothing lights it: black, for its depth.
		{ "nothing", {}, FPlane(0.f, 0.f, 0.f, 0.f), { PSA_FlatColour } },
	};
	FD3DRenderInterface* RI = Begin();
	const FD3DTexture* Bound = RI->GetMaterialTexture(Default);
	ASSERT_NE(Bound, nullptr);
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetLights(C.Radii, FVector(10.f, 20.f, 30.f), C.Ambient);
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(nullptr, &Callback);
		ASSERT_EQ(Callback.Draws, static_cast<INT>(C.Pixel.size()));
		ASSERT_EQ(Observer().Draws().size(), Before + C.Pixel.size());
		// The default material's diffuse: 64/255 of white.
		const FLOAT D = 64.f / 255.f;
		for (size_t d = 0; d < C.Pixel.size(); ++d)
		{
			SCOPED_TRACE(::testing::Message() << "draw " << d);
			const DeviceState& State = Observer().Draws()[Before + d].State;
			EXPECT_EQ(State.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Pixel[d])));
			const UBOOL Last = d + 1 == C.Pixel.size();
			if (C.Pixel[d] == PSA_Textured)
			{
				EXPECT_EQ(State.Textures[0], Observer().IdOf(Bound->GetBaseTexture()));
				EXPECT_EQ(State.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTCOLOR));
				EXPECT_EQ(State.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_SRCCOLOR));
				continue;
			}
			if (Last)
			{
				EXPECT_EQ(State.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
				EXPECT_FLOAT_EQ(State.PixelConstants[0][0], 0.f);
				continue;
			}
			const FLOAT Zone[3] = { 0.2f, 0.4f, 0.6f };
			if (C.Pixel[d] == PSA_FlatColour)
			{
				// The ambient alone replaces the colour.
				EXPECT_EQ(State.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
				for (INT c = 0; c < 3; ++c) EXPECT_NEAR(State.PixelConstants[0][c], D * Zone[c], 1e-6f) << c;
				continue;
			}
			// The first light replaces, the others add.
			EXPECT_EQ(State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
			EXPECT_EQ(State.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(d == 0 ? D3DBLEND_ZERO : D3DBLEND_ONE));
			const FSceneLight& L = *LightInfo.ListC[d == 0 ? 0 : 2];
			EXPECT_FLOAT_EQ(State.VertexConstants[20][0], 10.f);
			EXPECT_NEAR(State.PixelConstants[0][1], L.Colour.Y * D, 1e-6f);
			EXPECT_FLOAT_EQ(State.PixelConstants[0][3], d3dtest::PointLightAtten(L.Radius));
			// The ambient rides on the first light only.
			for (INT c = 0; c < 3; ++c) EXPECT_NEAR(State.PixelConstants[1][c], d == 0 ? D * Zone[c] : 0.f, 1e-6f) << c;
		}
	}
	End(RI);
}

// The game's basic material draws its own base texture and diffuse brightness.
TEST_F(BasicMaterialPassTest, TheBasicMaterialLightsItsBaseTextureByItsDiffuseBrightness)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	PlaceLevel({ nullptr, MakeTexture() });
	UTexture* Picture = MakeTexture();
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	Basic->Base = Picture;
	Basic->DiffuseBrightness = 128;
	SetLights({ 200.f }, FVector(0.f, 10.f, -20.f), FPlane(0.f, 0.f, 0.f, 0.f));
	FD3DRenderInterface* RI = Begin();
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	RI->RenderBasicMaterial(Basic, &Callback);
	ASSERT_EQ(Callback.Draws, 1);
	const DeviceState& State = Observer().Draws().back().State;
	EXPECT_EQ(State.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
	// The material's brightness colours the light once; the light comes in by its default byte of 64 at 16/255.
	const FLOAT D = 128.f / 255.f, S = 16.f * 64.f / 255.f;
	const FSceneLight& L = *LightInfo.ListC[0];
	EXPECT_NEAR(State.PixelConstants[6][0], S * D * L.Colour.X, 1e-5f);
	EXPECT_NEAR(State.PixelConstants[6][2], S * D * L.Colour.Z, 1e-5f);
	End(RI);
}

// The rows every pass of the material reads: the fog and specular rows, the height row, the
// rain's projection, way and ramp, and the half-diffuse row of the coloured mesh format.
TEST_F(BasicMaterialPassTest, TheMaterialRowsCarryFogSpecularHeightAndRain)
{
	const struct { const char* Name; INT Model; INT Format; FLOAT RampStart, RampEnd; } Cases[] = {
		{ "shader model 3", 3, 1, 100.f, 300.f },
		{ "shader model 2", 2, 1, 100.f, 300.f },
		// An inverted ramp has no slope.
		{ "inverted ramp", 3, 1, 300.f, 100.f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Model);
		PlaceLevel({ nullptr, MakeTexture() });
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		Basic->SpecularMaskLevel = 51;
		Basic->HeightScale = 128;
		Basic->RainScale = 50.f;
		Basic->RainStrength = 64;
		SetLights({ 200.f }, FVector(0.f, 0.f, 0.f), FPlane(0.f, 0.f, 0.f, 0.f));
		FD3DRenderInterface* RI = Begin();
		RI->RainRampStart = C.RampStart;
		RI->RainRampEnd = C.RampEnd;
		d3dtest::FTriangleCallback Callback(C.Format, &LightInfo);
		RI->RenderBasicMaterial(Basic, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = Observer().Draws().back().State;
		EXPECT_FLOAT_EQ(S.PixelConstants[1][1], -255.f * 0.00069204153f);
		EXPECT_FLOAT_EQ(S.PixelConstants[2][1], 51.f / 255.f);
		const FLOAT Height[4] = { 0.25f, 0.125f, 1.f, 0.5f };
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.PixelConstants[4][c], Height[c]) << c;
		// Only shader model 2 gets the row of halves.
		EXPECT_FLOAT_EQ(S.PixelConstants[20][2], C.Model == 2 ? 0.5f : 0.f);
		EXPECT_FLOAT_EQ(S.VertexConstants[119][0], 0.5f);
		EXPECT_FLOAT_EQ(S.VertexConstants[120][1], 0.5f);
		EXPECT_FLOAT_EQ(S.VertexConstants[121][2], -1.f);
		const UBOOL Ramp = C.RampEnd > C.RampStart;
		const FLOAT Row[4] = { 1.f, 64.f / 512.f, Ramp ? 1.f / 200.f : 0.f, Ramp ? 0.5f : -1.f };
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.VertexConstants[122][c], Row[c]) << c;
		End(RI);
	}
}

// One textured basic material with six point lights at every shader level: level 1 adds a pass
// per light and then multiplies its texture in; levels 2 and 3 (shader model 2 held to 64
// instructions, and with the extended programs) and level 4 take four lights and then two.
TEST_F(BasicMaterialPassTest, TheSameMaterialWithSixLightsAtEveryShaderLevel)
{
	const struct { const char* Name; AdapterProfile Adapter; INT Model; INT Level; UBOOL PS2x; std::vector<INT> LightsPerPass; UBOOL BaseTexturePass; } Levels[] = {
		{ "level 1", AdapterProfile::ShaderModel1(), 1, 1, 0, { 1, 1, 1, 1, 1, 1 }, 1 },
		{ "level 2", AdapterProfile::ShaderModel2(96), 2, 2, 0, { 4, 2 }, 0 },
		{ "level 3", AdapterProfile::ShaderModel2(512), 2, 2, 1, { 4, 2 }, 0 },
		{ "level 4", AdapterProfile::ShaderModel3(), 3, 4, 1, { 4, 2 }, 0 },
	};
	for (const auto& C : Levels)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenOn(C.Adapter));
		Device->SetShaderLevel(C.Model);
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		ASSERT_EQ(Device->SupportsPS2x, C.PS2x);
		PlaceLevel({ nullptr, MakeTexture() });
		UTexture* Picture = MakeTexture();
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		Basic->Base = Picture;
		Basic->DiffuseBrightness = 128;
		SetRowOfLights(6, 20.f, 150.f, 25.f, FPlane(0.1f, 0.2f, 0.3f, 1.f));
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Basic, &Callback);
		const size_t Passes = C.LightsPerPass.size() + (C.BaseTexturePass ? 1u : 0u);
		ASSERT_EQ(Callback.Draws, static_cast<INT>(Passes));
		ASSERT_EQ(Observer().Draws().size(), Before + Passes);
		INT First = 0;
		for (size_t Pass = 0; Pass < C.LightsPerPass.size(); ++Pass)
		{
			SCOPED_TRACE(::testing::Message() << "pass " << Pass);
			const DeviceState& S = Observer().Draws()[Before + Pass].State;
			const INT Count = C.LightsPerPass[Pass];
			// Each light of the pass by its falloff, where that level's programs read it.
			for (INT n = 0; n < Count; ++n)
			{
				const FLOAT Expected = d3dtest::PointLightAtten(LightInfo.ListC[static_cast<size_t>(First + n)]->Radius);
				EXPECT_FLOAT_EQ(C.Level == 1 ? S.PixelConstants[0][3] : S.PixelConstants[6 + 2 * n][3], Expected) << n;
			}
			if (C.Level == 1) { EXPECT_FLOAT_EQ(S.VertexConstants[20][0], LightInfo.ListC[static_cast<size_t>(First)]->Location.X); }
			for (INT n = 0; n < 4 && C.Level > 1; ++n) EXPECT_EQ(S.VertexBools[n] != 0, n < Count) << n;
			// The first pass replaces the colour, the others add.
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(Pass == 0 ? D3DBLEND_ZERO : D3DBLEND_ONE));
			First += Count;
		}
		if (C.BaseTexturePass)
		{
			const DeviceState& S = Observer().Draws().back().State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
			EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
		}
		End(RI);
	}
}

// Held to 64 instructions, the parallax step of a static mesh costs five of them: with the highlights
// of two lights and a mask weight below full (11 + 5 + 12 + 1 + 2 = 31, one light at 18 a pass) the
// lights take a pass each, where without a height (28: two at 18) they share one.
TEST_F(BasicMaterialPassTest, AtShaderLevelTwoTheParallaxStepTakesItsShareOfTheBudget)
{
	const struct { const char* Name; UBOOL Height; std::vector<INT> LightsPerPass; } Cases[] = {
		{ "with a height", 1, { 1, 1 } },
		{ "without", 0, { 2 } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel2(96)));
		Device->SetShaderLevel(2);
		ASSERT_EQ(Device->ShaderLevel, 2);
		PlaceLevel({ nullptr, MakeTexture() });
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		Basic->Base = MakeTexture();
		Basic->SpecularMaskLevel = 128;
		Basic->MaskWeight = 128;
		if (C.Height)
		{
			Basic->HeightMap = MakeTexture();
			Basic->HeightScale = 64;
		}
		SetRowOfLights(2, 20.f, 150.f, 25.f, FPlane(0.1f, 0.2f, 0.3f, 1.f));
		LightInfo.SecondPointLights = LightInfo.ListC;
		LightInfo.SpecularAllowed = 1;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Basic, &Callback);
		ASSERT_EQ(Callback.Draws, static_cast<INT>(C.LightsPerPass.size()));
		for (size_t Pass = 0; Pass < C.LightsPerPass.size(); ++Pass)
		{
			const DeviceState& S = Observer().Draws()[Before + Pass].State;
			for (INT n = 0; n < 4; ++n) EXPECT_EQ(S.VertexBools[n] != 0, n < C.LightsPerPass[Pass]) << "pass " << Pass << " light " << n;
		}
		End(RI);
	}
}

// Below shader level 2 a primitive wholly past the end of a full fog is not lit: only the fog overlay draws.
TEST_F(BasicMaterialPassTest, AtShaderLevelOneAPrimitiveBeyondTheFogGetsOnlyTheFogOverlay)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	PlaceLevel({ nullptr, MakeTexture() });
	SetLights({ 200.f, 300.f }, FVector(10.f, 0.f, 0.f), FPlane(0.2f, 0.2f, 0.2f, 1.f));
	FD3DRenderInterface* RI = Begin();
	RI->SetFogState(1, 10.f, 500.f, 255, FColor(90, 100, 110), 255);
	const struct { const char* Name; BYTE BeyondFog; INT Draws; } Cases[] = {
		// Two lights, the base texture, the fog overlay.
		{ "in the fog", 0, 4 },
		{ "beyond the fog", 1, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		LightInfo.BeyondFog = C.BeyondFog;
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		RI->RenderBasicMaterial(nullptr, &Callback);
		ASSERT_EQ(Callback.Draws, C.Draws);
		// The overlay: blended by its alpha, its noise rows by the screen size, the fog colour.
		const DeviceState& S = Observer().Draws().back().State;
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_SRCALPHA));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
		EXPECT_FLOAT_EQ(S.VertexConstants[21][0], Device->ScreenWidth / 64.f);
		EXPECT_FLOAT_EQ(S.PixelConstants[0][0], 90.f / 255.f);
	}
	End(RI);
}

// The level-1 light upload takes the lights not drawn yet, passes over those without a radius
// (marking them drawn, so a loop over the list ends), puts the facing value into the positions
// with a facing level, and the extra and diffuse colours after the lights.
TEST_F(BasicMaterialPassTest, TheLevelOneLightUploadTakesUndrawnLightsWithTheirColoursAfterThem)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	PlaceLevel({});
	SetLights({ 100.f, 0.f, -5.f, 200.f, 300.f }, FVector(10.f, 20.f, 30.f), FPlane(0.f, 0.f, 0.f, 0.f));
	FD3DRenderInterface* RI = Begin();
	d3dpass::FLevel1Material M;
	M.Diffuse = FPlane(0.5f, 0.25f, 1.f, 0.f);
	M.FacingA = -0.5f;
	M.FacingOn = 1;
	d3dpass::FLevel1PointLights Points;
	Points.Lights = &LightInfo.ListC;
	const FLOAT Extra[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	Device->StateCache.SetVertexShader(Device->Programs.VertexA(VSA_OneLight, 1), Device->Programs.Declaration(1));
	Device->StateCache.BindPixelShader(Device->Programs.PixelA(PSA_OneLight));
	// Two lights a call: radii 100 and 200 (0 and -5 passed over), then 300 alone, then none.
	const struct { INT Taken; std::vector<INT> Lights; } Calls[] = { { 2, { 0, 3 } }, { 1, { 4 } }, { 0, {} } };
	for (const auto& C : Calls)
	{
		SCOPED_TRACE(::testing::Message() << C.Taken << " lights");
		EXPECT_EQ(d3dpass::UploadPointLights(RI, &Callback, 2, M, Points, Extra, 1), C.Taken);
		const DeviceState& S = Observer().Draws().back().State;
		for (INT n = 0; n < 2; ++n)
		{
			const UBOOL Used = n < static_cast<INT>(C.Lights.size());
			const FSceneLight* L = Used ? LightInfo.ListC[static_cast<size_t>(C.Lights[static_cast<size_t>(n)])] : nullptr;
			EXPECT_FLOAT_EQ(S.VertexConstants[20 + n][0], Used ? 10.f : 0.f) << n;
			EXPECT_FLOAT_EQ(S.VertexConstants[20 + n][3], Used ? 0.5f : 0.f) << n;
			EXPECT_FLOAT_EQ(S.PixelConstants[n][0], Used ? L->Colour.X * 0.5f : 0.f) << n;
			EXPECT_FLOAT_EQ(S.PixelConstants[n][1], Used ? L->Colour.Y * 0.25f : 0.f) << n;
			EXPECT_FLOAT_EQ(S.PixelConstants[n][3], Used ? d3dtest::PointLightAtten(L->Radius) : 0.f) << n;
		}
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.PixelConstants[2][c], Extra[c]) << c;
		const FLOAT Diffuse[4] = { 0.5f, 0.25f, 1.f, 0.f };
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.PixelConstants[3][c], Diffuse[c]) << c;
	}
	EXPECT_EQ(Callback.Draws, 3);
	for (size_t i = 0; i < Points.Drawn.size(); ++i) EXPECT_TRUE(Points.Drawn[i]) << i;
	End(RI);
}

// Shader models 2 and 3 find the material's textures at their stages (engine textures where it
// has none), with the device's filters on the first two, and the addressing put back afterwards.
TEST_F(BasicMaterialPassTest, TheLitPassesBindTheMaterialsTexturesAtTheirStages)
{
	const struct { const char* Name; INT Model; INT Format; bool Own; } Cases[] = {
		{ "shader model 3, the material's own", 3, 1, true },
		{ "shader model 2, engine textures", 2, 1, false },
		{ "a character", 3, 2, true },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Model);
		std::vector<UTexture*> Engine;
		for (INT i = 0; i < 24; ++i) Engine.push_back(MakeTexture());
		PlaceLevel(Engine);
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		UTexture *Normal = MakeTexture(), *Mask = MakeTexture(), *Height = MakeTexture(), *Rain = MakeTexture();
		if (C.Own)
		{
			Basic->Normal = Normal;
			Basic->SpecularMask = Mask;
			Basic->HeightMap = Height;
			Basic->HeightScale = 64;
			Basic->RainNormal = Rain;
			Basic->FacingLevel = 128;
		}
		Device->TextureMinFilter = D3DTEXF_POINT;
		SetLights({ 200.f }, FVector(0.f, 0.f, 0.f), FPlane(0.f, 0.f, 0.f, 0.f));
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(C.Format, &LightInfo);
		RI->RenderBasicMaterial(Basic, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = Observer().Draws().back().State;
		auto Id = [&](UTexture* T) { return Observer().IdOf(RI->GetMaterialTexture(T)->GetBaseTexture()); };
		EXPECT_EQ(S.Textures[1], Id(C.Own ? Normal : Engine[4]));
		EXPECT_EQ(S.Textures[2], Id(C.Own ? Mask : Engine[1]));
		EXPECT_EQ(S.Textures[3], Id(C.Own ? Engine[3] : Engine[2])) << "the facing cube with a facing level";
		EXPECT_EQ(S.Textures[4], Id(Engine[6]));
		EXPECT_EQ(S.SamplerStates[4][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER));
		for (INT Stage = 5; Stage <= 7; ++Stage) EXPECT_EQ(S.Textures[Stage], Id(Engine[1])) << Stage;
		EXPECT_EQ(S.Textures[8], Id(C.Own ? Rain : Engine[4]));
		EXPECT_EQ(S.SamplerStates[8][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		EXPECT_EQ(S.Textures[10], Id(C.Own ? Height : Engine[0])) << "the height map for the parallax step";
		EXPECT_EQ(S.PixelBools[15] != 0, C.Own) << "the parallax step's switch";
		// Without an HDR mask, the specular mask's stage again.
		EXPECT_EQ(S.Textures[11], Id(C.Own ? Mask : Engine[1]));
		if (C.Format == 2) { EXPECT_EQ(S.Textures[12], Id(Engine[23])); }
		EXPECT_EQ(S.SamplerStates[0][D3DSAMP_MINFILTER], static_cast<uint32_t>(D3DTEXF_POINT));
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedSamplerState(0, CSS_MinFilter), static_cast<DWORD>(D3DTEXF_LINEAR));
		EXPECT_EQ(Device->StateCache.AppliedSamplerState(8, CSS_AddressU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
		EXPECT_EQ(Device->StateCache.AppliedSamplerState(4, CSS_AddressU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
		if (C.Own) { EXPECT_EQ(Device->StateCache.AppliedSamplerState(10, CSS_AddressU), static_cast<DWORD>(D3DTADDRESS_CLAMP)); }
		End(RI);
	}
}

// A textured basic material lit by two point lights: at shader level 4 one pass holds both lights
// with their colours, falloffs and the ambient; at shader level 1 a pass per light (the first
// carrying the ambient) and then the texture multiplied in. Every constant is worked out here.
TEST_F(BasicMaterialPassTest, ATexturedQuadWithTwoPointLightsDrawsItsPassesWithTheirConstants)
{
	const FVector Where[2] = { FVector(-30.f, 10.f, 40.f), FVector(25.f, -15.f, 60.f) };
	const FLOAT Radius[2] = { 150.f, 320.f };
	const FPlane Colour[2] = { FPlane(1.f, 0.8f, 0.5f, 1.f), FPlane(0.3f, 0.6f, 0.9f, 1.f) };
	const FPlane Zone(0.1f, 0.15f, 0.2f, 1.f);
	for (INT Model : { 3, 1 })
	{
		SCOPED_TRACE(::testing::Message() << "shader model " << Model);
		ASSERT_TRUE(OpenOn(Model == 3 ? AdapterProfile::ShaderModel3() : AdapterProfile::ShaderModel1()));
		Device->SetShaderLevel(Model);
		PlaceLevel({ nullptr, MakeTexture() });
		UTexture* Picture = MakeTexture();
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		Basic->Base = Picture;
		Basic->DiffuseBrightness = 96;
		Lights.clear();
		LightInfo.ListC.clear();
		for (INT n = 0; n < 2; ++n) AddLight(Where[n], Radius[n])->Colour = Colour[n];
		LightInfo.Ambient = Zone;
		FD3DRenderInterface* RI = Begin();
		// The quad sits at (10, 0, 0): its world-to-local moves the lights by -10 in x.
		FMatrix World = appD3DIdentityMatrix();
		World.M[3][0] = 10.f;
		RI->SetTransform(TT_World, World, 1.f, 1.f);
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Basic, &Callback);
		// The diffuse colour: white at 96/255.
		const FLOAT D = 96.f / 255.f;
		const FD3DTexture* Bound = RI->GetMaterialTexture(Picture);
		ASSERT_NE(Bound, nullptr);
		if (Model == 3)
		{
			ASSERT_EQ(Callback.Draws, 1);
			const DeviceState& S = Observer().Draws()[Before].State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelC(PSC_StaticMeshLit)));
			EXPECT_EQ(S.Textures[0], Observer().IdOf(Bound->GetBaseTexture()));
			// The light's default brightness byte of 64 at 16/255 over the diffuse.
			const FLOAT Scale = 16.f * 64.f / 255.f * D;
			for (INT n = 0; n < 2; ++n)
			{
				EXPECT_FLOAT_EQ(S.VertexConstants[102 + n][0], Where[n].X - 10.f) << n;
				EXPECT_FLOAT_EQ(S.VertexConstants[102 + n][1], Where[n].Y) << n;
				EXPECT_FLOAT_EQ(S.VertexConstants[102 + n][2], Where[n].Z) << n;
				EXPECT_NEAR(S.PixelConstants[6 + 2 * n][0], Scale * Colour[n].X, 1e-5f) << n;
				EXPECT_NEAR(S.PixelConstants[6 + 2 * n][1], Scale * Colour[n].Y, 1e-5f) << n;
				EXPECT_NEAR(S.PixelConstants[6 + 2 * n][2], Scale * Colour[n].Z, 1e-5f) << n;
				EXPECT_FLOAT_EQ(S.PixelConstants[6 + 2 * n][3], d3dtest::PointLightAtten(Radius[n])) << n;
				EXPECT_EQ(S.PixelBools[n], 1) << n;
			}
			EXPECT_EQ(S.PixelBools[2], 0);
			EXPECT_NEAR(S.PixelConstants[15][0], 2.f * D * Zone.X, 1e-6f);
			EXPECT_NEAR(S.PixelConstants[15][2], 2.f * D * Zone.Z, 1e-6f);
			EXPECT_FLOAT_EQ(S.PixelConstants[15][3], 0.0001f);
		}
		else
		{
			ASSERT_EQ(Callback.Draws, 3);
			for (INT n = 0; n < 2; ++n)
			{
				SCOPED_TRACE(::testing::Message() << "light " << n);
				const DeviceState& S = Observer().Draws()[Before + static_cast<size_t>(n)].State;
				EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_OneLight)));
				EXPECT_FLOAT_EQ(S.VertexConstants[20][0], Where[n].X - 10.f);
				EXPECT_FLOAT_EQ(S.VertexConstants[20][2], Where[n].Z);
				EXPECT_NEAR(S.PixelConstants[0][0], D * Colour[n].X, 1e-6f);
				EXPECT_NEAR(S.PixelConstants[0][2], D * Colour[n].Z, 1e-6f);
				EXPECT_FLOAT_EQ(S.PixelConstants[0][3], d3dtest::PointLightAtten(Radius[n]));
				// The ambient (the diffuse over the zone's) rides on the first light only.
				EXPECT_NEAR(S.PixelConstants[1][1], n == 0 ? D * Zone.Y : 0.f, 1e-6f);
				EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(n == 0 ? D3DBLEND_ZERO : D3DBLEND_ONE));
			}
			const DeviceState& S = Observer().Draws()[Before + 2].State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
			EXPECT_EQ(S.Textures[0], Observer().IdOf(Bound->GetBaseTexture()));
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTCOLOR));
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_SRCCOLOR));
		}
		End(RI);
	}
}

// An alpha-tested material (an alpha reference) draws its lit passes only where its depth lies: in
// stencil mode 1 it lays that depth first through its base texture's alpha with colour writes off,
// otherwise the depth pre-pass laid it; depth testing and writing are put back after the call.
TEST_F(BasicMaterialPassTest, AnAlphaTestedMaterialLightsOnlyTheDepthItsAlphaLaid)
{
	const struct { const char* Name; AdapterProfile Adapter; INT Model; INT Stencil; BYTE AlphaRef; UBOOL SecondTarget; } Cases[] = {
		{ "stencil mode 1, shader model 3", AdapterProfile::ShaderModel3(), 3, 1, 128, 0 },
		{ "stencil mode 1, second target", AdapterProfile::ShaderModel2(512), 2, 1, 128, 1 },
		{ "stencil mode 1, shader level 1", AdapterProfile::ShaderModel1(), 1, 1, 128, 0 },
		{ "after the depth pre-pass", AdapterProfile::ShaderModel3(), 3, 0, 128, 0 },
		{ "not alpha-tested", AdapterProfile::ShaderModel3(), 3, 1, 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenOn(C.Adapter));
		Device->SetShaderLevel(C.Model);
		PlaceLevel({ nullptr, MakeTexture() });
		UTexture* Picture = MakeTexture();
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		Basic->Base = Picture;
		Basic->DiffuseBrightness = 64;
		Basic->AlphaRef = C.AlphaRef;
		SetLights({ 200.f }, FVector(0.f, 10.f, -20.f), FPlane(0.f, 0.f, 0.f, 0.f));
		FD3DRenderInterface* RI = Begin();
		RI->SetStencilMode(C.Stencil);
		RI->SecondTargetEnabled = C.SecondTarget;
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Basic, &Callback);
		RI->SecondTargetEnabled = 0;
		const UBOOL Lays = C.Stencil == 1 && C.AlphaRef != 0;
		ASSERT_GE(Observer().Draws().size(), Before + (Lays ? 2 : 1));
		const DeviceState& First = Observer().Draws()[Before].State;
		if (Lays)
		{
			EXPECT_EQ(First.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
			EXPECT_EQ(First.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Textured, 1)));
			EXPECT_EQ(First.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
			EXPECT_EQ(First.RenderStates[D3DRS_ALPHATESTENABLE], 1u);
			EXPECT_EQ(First.RenderStates[D3DRS_ALPHAREF], 128u);
			EXPECT_EQ(First.RenderStates[D3DRS_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_GREATEREQUAL));
			EXPECT_EQ(First.RenderStates[D3DRS_ZWRITEENABLE], 1u);
			EXPECT_FLOAT_EQ(First.PixelConstants[0][3], 1.f);
			if (C.SecondTarget)
			{
				EXPECT_EQ(First.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
				EXPECT_EQ(First.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ZERO));
				EXPECT_EQ(First.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			}
			else
				EXPECT_EQ(First.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
		}
		const DeviceState& Lit = Observer().Draws()[Before + (Lays ? 1 : 0)].State;
		EXPECT_EQ(Lit.RenderStates[D3DRS_ALPHATESTENABLE], 0u);
		EXPECT_EQ(Lit.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(C.AlphaRef ? D3DCMP_EQUAL : D3DCMP_LESSEQUAL));
		if (C.AlphaRef) { EXPECT_EQ(Lit.RenderStates[D3DRS_ZWRITEENABLE], 0u); }
		EXPECT_NE(Lit.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
		// The next draw finds depth as it was.
		RI->DrawPrimitive(PT_TriangleList, 0, 1);
		const DeviceState& After = Observer().Draws().back().State;
		EXPECT_EQ(After.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		End(RI);
	}
}

// At shader level 1, with the viewing player's per-pixel bit, the light information's lighting mode
// picks a one-pass form: a static mesh lit by the ambient alone, by one light or by two, a character by
// its lights per vertex; three lights on a static mesh, or the bit clear, take the multi-pass form.
TEST_F(BasicMaterialPassTest, ThePerPixelFormAtShaderLevelOneDrawsTheCommonLightSetsInOnePass)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	ASSERT_EQ(Device->ShaderLevel, 1);
	PlaceLevel({ nullptr, MakeTexture() });
	const struct { const char* Name; INT Format; INT Lights; DWORD RenderFlags; INT Pixel; INT VertexRow; INT AmbientRow; } Cases[] = {
		{ "ambient alone", 1, 0, 2, PSA_PerPixelAmbient, VSA_Textured, 20 },
		{ "one light", 1, 1, 2, PSA_PerPixelOneLight, VSA_PerPixelOneLight, 21 },
		{ "two lights", 1, 2, 2, PSA_PerPixelTwoLights, VSA_PerPixelTwoLights, 22 },
		{ "a character", 2, 3, 2, PSA_PerPixelCharacter, VSA_CharacterLights, -1 },
		{ "three lights", 1, 3, 2, 0, 0, 0 },
		{ "the bit clear", 1, 1, 0, 0, 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetPlayerAndLights(C.RenderFlags, C.Lights, FPlane(0.2f, 0.4f, 0.6f, 1.f));
		// As the gathering picks it: the number of lights plus one, at most 4.
		LightInfo.LightingMode = (C.Lights < 3 ? C.Lights : 3) + 1;
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		UTexture* Picture = MakeTexture();
		Basic->Base = Picture;
		Basic->DiffuseBrightness = 64;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(C.Format, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Basic, &Callback);
		ASSERT_GT(Observer().Draws().size(), Before);
		const DeviceState& First = Observer().Draws()[Before].State;
		if (!C.Pixel)
		{
			// The multi-pass form: a light a pass, then the base texture multiplied in.
			EXPECT_EQ(First.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_OneLight)));
			EXPECT_EQ(Callback.Draws, C.Lights + 1);
			End(RI);
			continue;
		}
		// One pass (without fog, no overlay).
		EXPECT_EQ(Callback.Draws, 1);
		EXPECT_EQ(First.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Pixel)));
		EXPECT_NE(First.PixelShader, 0u);
		EXPECT_EQ(First.VertexShader, Observer().IdOf(Device->Programs.VertexA(C.VertexRow, C.Format)));
		EXPECT_NE(First.VertexShader, 0u);
		EXPECT_EQ(First.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
		EXPECT_EQ(First.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		const FLOAT D = 64.f / 255.f;
		const FLOAT Zone[3] = { 0.2f, 0.4f, 0.6f };
		// The ambient of the diffuse: whole for the ambient alone, else half (the programs double it).
		for (INT c = 0; c < 3; ++c)
		{
			const FLOAT Expected = (C.Lights == 0 ? 1.f : 0.5f) * Zone[c] * D;
			EXPECT_NEAR(C.AmbientRow < 0 ? First.PixelConstants[0][c] : First.VertexConstants[C.AmbientRow][c], Expected, 1e-6f) << c;
		}
		for (INT k = 0; k < (C.Format == 2 ? 0 : C.Lights); ++k)
		{
			EXPECT_FLOAT_EQ(First.VertexConstants[20 + k][0], 10.f) << k;
			EXPECT_FLOAT_EQ(First.PixelConstants[k][3], d3dtest::PointLightAtten(200.f + 100.f * k)) << k;
		}
		End(RI);
	}
}

namespace
{
	// A register a pass is expected to hold: vertex or pixel, its number and its four values.
	struct FExpectedRegister
	{
		bool Vertex;
		INT Register;
		FLOAT Value[4];
	};
	void ExpectRegisters(const DeviceState& S, const std::vector<FExpectedRegister>& Registers)
	{
		for (const FExpectedRegister& R : Registers)
			for (INT c = 0; c < 4; ++c)
				EXPECT_NEAR(R.Vertex ? S.VertexConstants[R.Register][c] : S.PixelConstants[R.Register][c], R.Value[c], 1e-6f)
					<< (R.Vertex ? "vertex c" : "pixel c") << R.Register << "[" << c << "]";
	}
}

// A static mesh whose vertex colours light it (its first setting) takes, in the per-pixel form at shader
// level 1, rows of its own with the ambient and the diffuse that scales the colours apart: the ambient
// alone in c28-c29, one light with twice the ambient over a quarter of the diffuse in c21-c22 (the mask
// level moving to the diffuse's row, to be weighed by the vertex's alpha, with the second setting), two
// lights with the ambient over half the diffuse in c22-c23. The two-light pass leaves no mask, so the mask
// draws after it. A character has no such rows and keeps its own form, which leaves the mask with any
// number of lights. In the multi-pass form (three lights, or the per-pixel bit clear) the colours light
// the first pass, half the diffuse in c29 and nothing else, which the lights' passes then add to.
TEST_F(BasicMaterialPassTest, VertexColoursLightTheLevelOnePerPixelFormThroughRowsOfTheirOwn)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	ASSERT_EQ(Device->ShaderLevel, 1);
	UTexture* Cube = MakeTexture();
	PlaceLevel({ nullptr, MakeTexture(), Cube });
	const FLOAT D = 64.f / 255.f, A[3] = { 0.2f, 0.4f, 0.6f }, K = 102.f / 255.f, F = 51.f / 255.f;
	// The first light's colour, (1, 0.5, 0.25), times the diffuse, and its falloff.
	const FLOAT Light0[4] = { D, 0.5f * D, 0.25f * D, d3dtest::PointLightAtten(200.f) };
	const struct
	{
		const char* Name;
		INT Format;
		BYTE FlagA, FlagB;
		INT Lights;
		bool PerPixel;
		INT Row, Pixel, Draws;
		std::vector<FExpectedRegister> Registers;
	} Cases[] = {
		{ "the ambient alone", 3, 1, 0, 0, true, VSA_VertexColoured, PSA_PerPixelAmbient, 1,
			{ { true, 28, { A[0] * D, A[1] * D, A[2] * D, K } }, { true, 29, { D / 2, D / 2, D / 2, 0.f } }, { false, 0, { 0.f, 0.f, 0.f, F } } } },
		{ "one light", 1, 1, 0, 1, true, VSA_PerPixelOneLightColoured, PSA_PerPixelOneLight, 1,
			{ { true, 20, { 10.f, 20.f, 30.f, 0.f } }, { true, 21, { 2 * A[0], 2 * A[1], 2 * A[2], K } }, { true, 22, { D / 4, D / 4, D / 4, 0.f } },
				{ false, 0, { Light0[0], Light0[1], Light0[2], Light0[3] } }, { false, 1, { 0.f, 0.f, 0.f, F } } } },
		{ "one light, the mask by the vertex's alpha", 3, 1, 1, 1, true, VSA_PerPixelOneLightColoured, PSA_PerPixelOneLight, 1,
			{ { true, 21, { 2 * A[0], 2 * A[1], 2 * A[2], 0.f } }, { true, 22, { D / 4, D / 4, D / 4, K } } } },
		{ "two lights", 3, 1, 1, 2, true, VSA_PerPixelTwoLightsColoured, PSA_PerPixelTwoLights, 2,
			{ { true, 22, { A[0], A[1], A[2], 0.f } }, { true, 23, { D / 2, D / 2, D / 2, 0.f } }, { true, 21, { 10.f, 20.f, 30.f, 0.f } },
				{ false, 0, { Light0[0], Light0[1], Light0[2], Light0[3] } }, { false, 2, { 1.f, 1.f, 1.f, 0.f } } } },
		{ "without vertex colours", 3, 0, 0, 1, true, VSA_PerPixelOneLight, PSA_PerPixelOneLight, 1,
			{ { true, 21, { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, K } } } },
		{ "a character", 2, 1, 0, 1, true, VSA_CharacterLights, PSA_PerPixelCharacter, 1,
			{ { false, 0, { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, 0.f } }, { false, 1, { 0.f, 0.f, F, K } } } },
		// Its pass leaves the mask in the alpha whatever number of lights it takes.
		{ "a character with two lights", 2, 0, 0, 2, true, VSA_CharacterLights, PSA_PerPixelCharacter, 1, {} },
		// The colours' pass, a pass a light, the base texture with the mask.
		{ "three lights", 3, 1, 0, 3, true, VSA_VertexColoured, PSA_VertexLight, 5,
			{ { true, 28, { 0.f, 0.f, 0.f, 0.f } }, { true, 29, { D / 2, D / 2, D / 2, 0.f } } } },
		{ "the per-pixel bit clear", 1, 1, 0, 1, false, VSA_VertexColoured, PSA_VertexLight, 3,
			{ { true, 28, { 0.f, 0.f, 0.f, 0.f } }, { true, 29, { D / 2, D / 2, D / 2, 0.f } } } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetPlayerAndLights(C.PerPixel ? APlayerController::PRF_PerPixelLighting : 0, C.Lights, FPlane(A[0], A[1], A[2], 1.f));
		// A light of the highlights' list: the mask's factor and level reach the pass.
		FSceneLight Highlight(nullptr, FLightParams(), 1.f);
		LightInfo.SecondPointLights = { &Highlight };
		LightInfo.LightingMode = (C.Lights < 3 ? C.Lights : 3) + 1;
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		UTexture *Picture = MakeTexture(), *Mask = MakeTexture();
		Basic->Base = Picture;
		Basic->SpecularMask = Mask;
		Basic->DiffuseBrightness = 64;
		Basic->SpecularMaskLevel = 102;
		Basic->SpecularMaskMapFactor = 51;
		Basic->MaskWeight = 255;
		FD3DRenderInterface* RI = Begin();
		const INT First = DrawCheckingTheFirstPrograms(RI, Basic, C.Format, C.FlagA, C.FlagB, C.Draws, C.Row, C.Pixel);
		if (First < 0)
		{
			End(RI);
			continue;
		}
		const size_t Before = static_cast<size_t>(First);
		const DeviceState& S = Observer().Draws()[Before].State;
		EXPECT_EQ(S.Declaration, Observer().IdOf(Device->Programs.Declaration(C.Format)));
		ExpectRegisters(S, C.Registers);
		if (C.Pixel == PSA_VertexLight)
		{
			// The colours replace what was there; the lights' passes add to them.
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ZERO));
			const DeviceState& Next = Observer().Draws()[Before + 1].State;
			EXPECT_EQ(Next.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_OneLight)));
			EXPECT_EQ(Next.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			EXPECT_EQ(Next.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			End(RI);
			continue;
		}
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
		// The mask's map at stage 2 where the pass writes the mask, the facing cube where it has two lights.
		const FD3DTexture* Second = RI->GetMaterialTexture(C.Row == VSA_PerPixelTwoLightsColoured ? Cube : Mask);
		EXPECT_EQ(S.Textures[2], Observer().IdOf(Second->GetBaseTexture()));
		End(RI);
	}
}

// In the multi-pass form a player who asks for per-pixel lighting gets a static mesh's first lights (one,
// or two where the mesh has two or more) in the first pass with the ambient: the normal texture at stage
// 1, the facing cube at 3 (and 2), half the ambient of the diffuse after the lights' rows, or with vertex
// colours the ambient and half the diffuse; the lights at full weight, then (1, 1, 1, 1). The lights it
// took get no pass of their own, the ambient none either. Without a light, or with the bit clear, the
// vertex colours light the first pass as before.
TEST_F(BasicMaterialPassTest, TheLevelOneMultiPassFormTakesTheFirstLightsWithTheAmbientForAPlayerAskingPerPixelLighting)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	ASSERT_EQ(Device->ShaderLevel, 1);
	UTexture *Cube = MakeTexture(), *FlatNormal = MakeTexture();
	PlaceLevel({ nullptr, MakeTexture(), Cube, MakeTexture(), FlatNormal });
	const FLOAT D = 64.f / 255.f, A[3] = { 0.2f, 0.4f, 0.6f };
	// Every light's colour, (1, 0.5, 0.25), times the diffuse.
	const FLOAT C0 = D, C1 = 0.5f * D, C2 = 0.25f * D;
	const FLOAT Atten0 = d3dtest::PointLightAtten(200.f), Atten1 = d3dtest::PointLightAtten(300.f);
	const struct
	{
		const char* Name;
		INT Format;
		BYTE FlagA;
		INT Lights, MultiPassMode;
		bool PerPixel;
		INT Row, Pixel, Draws;
		std::vector<FExpectedRegister> Registers;
	} Cases[] = {
		{ "two lights of three", 1, 0, 3, 2, true, VSA_PerPixelTwoLights, PSA_MultiPassTwoLights, 3,
			{ { true, 20, { 10.f, 20.f, 30.f, 0.f } }, { true, 21, { 10.f, 20.f, 30.f, 0.f } }, { true, 22, { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, 0.f } },
				{ false, 0, { C0, C1, C2, Atten0 } }, { false, 1, { C0, C1, C2, Atten1 } }, { false, 2, { 1.f, 1.f, 1.f, 1.f } } } },
		{ "two lights of three with vertex colours", 3, 1, 3, 2, true, VSA_PerPixelTwoLightsColoured, PSA_MultiPassTwoLights, 3,
			{ { true, 22, { A[0], A[1], A[2], 0.f } }, { true, 23, { D / 2, D / 2, D / 2, 0.f } }, { false, 1, { C0, C1, C2, Atten1 } },
				{ false, 2, { 1.f, 1.f, 1.f, 1.f } } } },
		{ "one light with vertex colours", 1, 1, 1, 1, true, VSA_PerPixelOneLightColoured, PSA_MultiPassOneLight, 2,
			{ { true, 20, { 10.f, 20.f, 30.f, 0.f } }, { true, 21, { A[0], A[1], A[2], 0.f } }, { true, 22, { D / 2, D / 2, D / 2, 0.f } },
				{ false, 0, { C0, C1, C2, Atten0 } }, { false, 1, { 1.f, 1.f, 1.f, 1.f } } } },
		{ "one light", 3, 0, 1, 1, true, VSA_PerPixelOneLight, PSA_MultiPassOneLight, 2,
			{ { true, 21, { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, 0.f } }, { false, 1, { 1.f, 1.f, 1.f, 1.f } } } },
		// The colours, the ambient's pass, the base texture.
		{ "no light", 1, 1, 0, 0, true, VSA_VertexColoured, PSA_VertexLight, 3, { { true, 29, { D / 2, D / 2, D / 2, 0.f } } } },
		// The colours, the light's pass, the base texture.
		{ "the bit clear", 1, 1, 1, 1, false, VSA_VertexColoured, PSA_VertexLight, 3, { { true, 29, { D / 2, D / 2, D / 2, 0.f } } } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetPlayerAndLights(C.PerPixel ? APlayerController::PRF_PerPixelLighting : 0, C.Lights, FPlane(A[0], A[1], A[2], 1.f));
		// Mode 0, as a primitive with a projected light has it: the per-pixel form declines.
		LightInfo.LightingMode = 0;
		LightInfo.MultiPassLightingMode = C.MultiPassMode;
		UGHX_basic_material* Basic = Make<UGHX_basic_material>();
		UTexture* Picture = MakeTexture();
		Basic->Base = Picture;
		Basic->DiffuseBrightness = 64;
		FD3DRenderInterface* RI = Begin();
		const INT First = DrawCheckingTheFirstPrograms(RI, Basic, C.Format, C.FlagA, 0, C.Draws, C.Row, C.Pixel);
		if (First < 0)
		{
			End(RI);
			continue;
		}
		const size_t Before = static_cast<size_t>(First);
		const DeviceState& S = Observer().Draws()[Before].State;
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ZERO));
		ExpectRegisters(S, C.Registers);
		if (C.Pixel != PSA_VertexLight)
		{
			EXPECT_EQ(S.Textures[1], Observer().IdOf(RI->GetMaterialTexture(FlatNormal)->GetBaseTexture()));
			EXPECT_EQ(S.Textures[3], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture()));
			if (C.MultiPassMode == 2) { EXPECT_EQ(S.Textures[2], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture())); }
		}
		// The next pass adds: the third light alone, its ambient gone; or the base texture, doubling.
		const DeviceState& Next = Observer().Draws()[Before + 1].State;
		EXPECT_EQ(Next.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		if (C.Lights == 3)
		{
			EXPECT_EQ(Next.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_OneLight)));
			EXPECT_EQ(Next.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			ExpectRegisters(Next, { { false, 0, { C0, C1, C2, d3dtest::PointLightAtten(400.f) } }, { false, 1, { 0.f, 0.f, 0.f, 1.f } } });
		}
		else if (C.Pixel != PSA_VertexLight)
		{
			EXPECT_EQ(Next.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
			EXPECT_EQ(Next.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTCOLOR));
		}
		End(RI);
	}
}

// Level geometry at shader level 1, with the viewing player's per-pixel bit, draws its light map
// (stage 3) with the ambient in one pass with the base texture: the half ambient of the diffuse in c0
// and half the diffuse in c1 (their w the mask's factor and level); with one light, its place in c20,
// its colour and falloff in c0, the half ambient in c1 and the diffuse in c2, the surface's normal
// texture at stage 1 and the facing cube at 2. Without a light map stage 3 holds engine texture 0;
// two lights, or the bit clear, take the multi-pass form: the light map's pass, a pass a light and the
// base texture's.
TEST_F(BasicMaterialPassTest, LevelGeometryLightsItsPerPixelFormAtShaderLevelOneByItsLightMapAndOneLight)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	ASSERT_EQ(Device->ShaderLevel, 1);
	UTexture *NoLightMap = MakeTexture(), *Cube = MakeTexture(), *FlatNormal = MakeTexture();
	PlaceLevel({ NoLightMap, MakeTexture(), Cube, MakeTexture(), FlatNormal });
	// A plain texture's diffuse: brightness 64 of white.
	const FLOAT D = 64.f / 255.f, A[3] = { 0.2f, 0.4f, 0.6f };
	const struct
	{
		const char* Name;
		DWORD RenderFlags;
		INT Lights;
		bool LightMap;
		INT Row, Pixel, Draws;
		std::vector<FExpectedRegister> Registers;
	} Cases[] = {
		{ "the light map and the ambient", 2, 0, true, VSA_LevelGeometryLightMapped, PSA_LevelGeometryPerPixel, 1,
			{ { false, 0, { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, 0.f } }, { false, 1, { D / 2, D / 2, D / 2, 0.f } } } },
		{ "no light map", 2, 0, false, VSA_LevelGeometryLightMapped, PSA_LevelGeometryPerPixel, 1, {} },
		{ "one light", 2, 1, true, VSA_LevelGeometryOneLight, PSA_LevelGeometryPerPixelOneLight, 1,
			{ { true, 20, { 10.f, 20.f, 30.f, 0.f } }, { false, 0, { D, 0.5f * D, 0.25f * D, d3dtest::PointLightAtten(200.f) } },
				{ false, 1, { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, 0.f } }, { false, 2, { D, D, D, 0.f } } } },
		{ "two lights without a multi-pass mode", 2, 2, true, VSA_LevelGeometryLightMapped, PSA_LevelGeometryLightMapped, 4,
			{ { false, 0, { D, D, D, 0.f } }, { false, 1, { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, 0.f } } } },
		{ "the bit clear", 0, 1, true, VSA_LevelGeometryLightMapped, PSA_LevelGeometryLightMapped, 3, {} },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetPlayerAndLights(C.RenderFlags, C.Lights, FPlane(A[0], A[1], A[2], 0.f));
		LightInfo.LightingMode = C.Lights + 1;
		UTexture *Wall = MakeTexture(), *LightMap = MakeTexture();
		LightInfo.LightMap = C.LightMap ? LightMap->GetRenderInterface() : nullptr;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Wall, &Callback);
		EXPECT_EQ(Callback.Draws, C.Draws);
		ASSERT_GT(Observer().Draws().size(), Before);
		const DeviceState& S = Observer().Draws()[Before].State;
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Pixel)));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(C.Row, VTYPE_LevelGeometry)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.Declaration, Observer().IdOf(Device->Programs.Declaration(VTYPE_LevelGeometry)));
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		// The multi-pass form multiplies the base texture in at the end.
		if (C.Pixel != PSA_LevelGeometryLightMapped) { EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Wall)->GetBaseTexture())); }
		const FD3DTexture* Map = RI->GetMaterialTexture(C.LightMap ? LightMap : NoLightMap);
		EXPECT_EQ(S.Textures[3], Observer().IdOf(Map->GetBaseTexture()));
		if (C.Lights == 1 && C.RenderFlags)
		{
			EXPECT_EQ(S.Textures[1], Observer().IdOf(RI->GetMaterialTexture(FlatNormal)->GetBaseTexture()));
			EXPECT_EQ(S.Textures[2], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture()));
		}
		ExpectRegisters(S, C.Registers);
		End(RI);
	}
}

// In the multi-pass form a player who asks for per-pixel lighting gets level geometry's first one or two
// lights with its light map (stage 3) and the ambient in the first pass: the normal texture at stage 1,
// the facing cube at 2 (and 0 with two lights); the lights' places from c20, their colours and falloffs
// from pixel c0, then the half ambient of the diffuse (w 1) and the diffuse. A third light adds a pass of
// its own with no ambient; with the bit clear the light map's own pass comes first. Over a shadow term a
// shadow pass left in the destination alpha, the lights write colour only; the base texture writes all four.
TEST_F(BasicMaterialPassTest, LevelGeometryTakesItsFirstLightsWithItsLightMapInTheLevelOneMultiPassFormForAPlayerAskingPerPixelLighting)
{
	ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel1()));
	ASSERT_EQ(Device->ShaderLevel, 1);
	UTexture *Cube = MakeTexture(), *FlatNormal = MakeTexture();
	PlaceLevel({ MakeTexture(), MakeTexture(), Cube, MakeTexture(), FlatNormal });
	const FLOAT D = 64.f / 255.f, A[3] = { 0.2f, 0.4f, 0.6f };
	const FLOAT Half[4] = { A[0] * D / 2, A[1] * D / 2, A[2] * D / 2, 1.f };
	const struct
	{
		const char* Name;
		DWORD RenderFlags;
		INT Lights, Mode, MultiPassMode;
		bool ShadowInAlpha;
		INT Row, Pixel, Draws;
		std::vector<FExpectedRegister> Registers;
	} Cases[] = {
		// A projected light's mode 0 keeps the per-pixel form out.
		{ "one light", 2, 1, 0, 1, false, VSA_LevelGeometryOneLight, PSA_LevelGeometryMultiPassOneLight, 2,
			{ { true, 20, { 10.f, 20.f, 30.f, 0.f } }, { false, 0, { D, 0.5f * D, 0.25f * D, d3dtest::PointLightAtten(200.f) } },
				{ false, 1, { Half[0], Half[1], Half[2], Half[3] } }, { false, 2, { D, D, D, 0.f } } } },
		{ "two lights of three", 2, 3, 4, 2, false, VSA_LevelGeometryTwoLights, PSA_LevelGeometryMultiPassTwoLights, 3,
			{ { true, 20, { 10.f, 20.f, 30.f, 0.f } }, { true, 21, { 10.f, 20.f, 30.f, 0.f } },
				{ false, 0, { D, 0.5f * D, 0.25f * D, d3dtest::PointLightAtten(200.f) } }, { false, 1, { D, 0.5f * D, 0.25f * D, d3dtest::PointLightAtten(300.f) } },
				{ false, 2, { Half[0], Half[1], Half[2], Half[3] } }, { false, 3, { D, D, D, 0.f } } } },
		{ "two lights, the bit clear", 0, 2, 3, 2, false, VSA_LevelGeometryLightMapped, PSA_LevelGeometryLightMapped, 4,
			{ { false, 0, { D, D, D, 0.f } }, { false, 1, { Half[0], Half[1], Half[2], 0.f } } } },
		{ "two lights of three over a shadow in the alpha", 2, 3, 4, 2, true, VSA_LevelGeometryTwoLights, PSA_LevelGeometryMultiPassTwoLights, 3,
			{ { false, 2, { Half[0], Half[1], Half[2], Half[3] } } } },
		{ "two lights, the bit clear, over a shadow in the alpha", 0, 2, 3, 2, true, VSA_LevelGeometryLightMapped, PSA_LevelGeometryLightMapped, 4,
			{ { false, 1, { Half[0], Half[1], Half[2], 0.f } } } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetPlayerAndLights(C.RenderFlags, C.Lights, FPlane(A[0], A[1], A[2], 0.f));
		LightInfo.LightingMode = C.Mode;
		LightInfo.MultiPassLightingMode = C.MultiPassMode;
		LightInfo.ShadowInAlpha = C.ShadowInAlpha;
		UTexture *Wall = MakeTexture(), *LightMap = MakeTexture();
		LightInfo.LightMap = LightMap->GetRenderInterface();
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Wall, &Callback);
		EXPECT_EQ(Callback.Draws, C.Draws);
		ASSERT_GE(Observer().Draws().size(), Before + static_cast<size_t>(C.Draws));
		const DeviceState& S = Observer().Draws()[Before].State;
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Pixel)));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(C.Row, VTYPE_LevelGeometry)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(S.Textures[3], Observer().IdOf(RI->GetMaterialTexture(LightMap)->GetBaseTexture()));
		if (C.RenderFlags)
		{
			EXPECT_EQ(S.Textures[1], Observer().IdOf(RI->GetMaterialTexture(FlatNormal)->GetBaseTexture()));
			EXPECT_EQ(S.Textures[2], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture()));
			if (C.MultiPassMode == 2) { EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture())); }
		}
		ExpectRegisters(S, C.Registers);
		const DeviceState& Next = Observer().Draws()[Before + 1].State;
		EXPECT_EQ(Next.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		if (C.Lights == 3)
		{
			EXPECT_EQ(Next.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_LevelGeometryOneLight)));
			EXPECT_EQ(Next.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			ExpectRegisters(Next, { { false, 0, { D, 0.5f * D, 0.25f * D, d3dtest::PointLightAtten(400.f) } }, { false, 1, { 0.f, 0.f, 0.f, 1.f } } });
		}
		for (size_t d = 0; d + 1 < static_cast<size_t>(C.Draws); ++d)
			EXPECT_EQ(Observer().Draws()[Before + d].State.RenderStates[D3DRS_COLORWRITEENABLE], C.ShadowInAlpha ? 7u : 15u) << "draw " << d;
		const DeviceState& Last = Observer().Draws()[Before + static_cast<size_t>(C.Draws) - 1].State;
		EXPECT_EQ(Last.RenderStates[D3DRS_COLORWRITEENABLE], 15u);
		EXPECT_EQ(Last.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Textured)));
		EXPECT_EQ(Last.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Wall)->GetBaseTexture()));
		End(RI);
	}
}
