// The environment pass on the recording device: its rows (colour, rain ramp,
// rain share and way, the object's placement both ways), the plain and the
// normal-mapped forms with their parallax step, the rain draw through the rain
// normal with the texture rows put back; and the basic and glass materials
// adding their reflections over what they drew.
#include "D3DDeviceFixture.h"

#include "d3d/D3DEnvironmentPass.h"
#include "d3d/D3DShaderFamily.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <memory>

using namespace d3d9;

namespace
{
	class EnvironmentPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		IDirect3DBaseTexture9* MakeTexture()
		{
			IDirect3DTexture9* T = nullptr;
			EXPECT_TRUE(Succeeded(Device->Direct3DDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &T, nullptr)));
			Made3D.push_back(T);
			return T;
		}
		UTexture* MakeEngineTexture(UClass* Class = UTexture::StaticClass())
		{
			UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(Class, GTransientPackage));
			Made.push_back(T);
			T->Format = TEXFMT_RGBA8;
			T->Init(4, 4);
			return T;
		}
		// The faces are made first, so that the cube goes before them.
		UCubemap* MakeCube()
		{
			UTexture* Faces[UCubemap::NUM_FACES];
			for (UTexture*& Face : Faces) Face = MakeEngineTexture();
			UCubemap* Cube = static_cast<UCubemap*>(MakeEngineTexture(UCubemap::StaticClass()));
			for (INT i = 0; i < UCubemap::NUM_FACES; ++i) Cube->Faces[i] = Faces[i];
			return Cube;
		}
		FD3DRenderInterface* Begin() { return BeginWithStream(Stream); }
		void End(FD3DRenderInterface* RI)
		{
			for (IDirect3DBaseTexture9* T : Made3D) T->Release();
			Made3D.clear();
			DeviceLevelTest::End(RI);
		}
		static void ExpectRow(const float* Row, float X, float Y, float Z, float W, const char* What)
		{
			EXPECT_FLOAT_EQ(Row[0], X) << What;
			EXPECT_FLOAT_EQ(Row[1], Y) << What;
			EXPECT_FLOAT_EQ(Row[2], Z) << What;
			EXPECT_FLOAT_EQ(Row[3], W) << What;
		}

		// The reflection of Cube at brightness 200 (white), added over what the material drew with the alpha kept:
		// on shader model 3 through the plain pixel program, on shader model 2 through the plain family's
		// permutation for the switches Mask.
		void ExpectReflection(const DeviceState& S, FD3DRenderInterface* RI, UCubemap* Cube, INT Model, DWORD Mask)
		{
			IDirect3DPixelShader9* Expected = Model >= 3 ? Device->Programs.PixelC(6)
				: Device->Programs.Family(FAMILY_Environment)->GetPermutation(Device->Direct3DDevice, Mask);
			EXPECT_NE(Expected, nullptr);
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Expected));
			EXPECT_EQ(S.Textures[3], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture()));
			ExpectRow(S.VertexConstants[20], 200.f / 255.f, 200.f / 255.f, 200.f / 255.f, 1.f, "the colour");
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
		}

		std::vector<IDirect3DBaseTexture9*> Made3D;
		// One white light of radius 200 for the primitive.
		FSceneLight Light{ nullptr, FLightParams(), 1.f };
		FPrimitiveLightInfo Lights;
		void SetUp() override
		{
			DeviceLevelTest::SetUp();
			Light.Radius = 200.f;
			Light.Colour = FPlane(1.f, 1.f, 1.f, 1.f);
			Lights.ListC = { &Light };
		}
		d3dtest::FZeroTriangle Stream{28};
	};
}

TEST_F(EnvironmentPassTest, TheRainRampRisesOverItsHeightsOrIsFlat)
{
	const struct { float Start, End, Amount, On, G, R0; } Cases[] = {
		{ 100.f, 300.f, 64.f, 1.f, 1.f / 200.f, 0.5f },
		// A ramp that does not rise has no slope.
		{ 300.f, 100.f, 64.f, 1.f, 0.f, -1.f },
		{ 100.f, 100.f, 64.f, 1.f, 0.f, -1.f },
		// No rain, or a ramp ending at 0: off.
		{ 100.f, 300.f, 0.f, 0.f, 1.f / 200.f, 0.5f },
		{ -50.f, 0.f, 64.f, 0.f, 1.f / 50.f, -1.f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << C.Start << " to " << C.End << ", amount " << C.Amount);
		const d3dpass::FRainRamp R = d3dpass::RainRamp(C.Start, C.End, C.Amount);
		EXPECT_FLOAT_EQ(R.On, C.On);
		EXPECT_FLOAT_EQ(R.G, C.G);
		EXPECT_FLOAT_EQ(R.R0, C.R0);
	}
}

// Shader model 3 on a static mesh: the plain form draws once, and with rain (its ramp on) the rain
// draw follows through the normal-mapped programs; the normal-mapped form takes the parallax step
// only where the device allows it.
TEST_F(EnvironmentPassTest, EachFormDrawsWithItsRowsAndTheRainDrawFollowsWhenItRains)
{
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	PlaceSharedTextures({});
	FD3DRenderInterface* RI = Begin();
	// The object at (50, 0, 0), twice its size.
	FMatrix World = appD3DIdentityMatrix();
	for (INT i = 0; i < 3; ++i) World.M[i][i] = 2.f;
	World.M[3][0] = 50.f;
	RI->SetTransform(TT_World, World, 1.f, 1.f);
	IDirect3DBaseTexture9* Cube = MakeTexture();
	IDirect3DBaseTexture9* Mask = MakeTexture();
	IDirect3DBaseTexture9* Normal = MakeTexture();
	IDirect3DBaseTexture9* RainNormal = MakeTexture();
	IDirect3DBaseTexture9* Height = MakeTexture();
	enum { Plain, Mapped };
	const struct { const char* Name; int Form; float Rain; BYTE RampOff; bool DeviceParallax; int Draws; bool Parallax; } Cases[] = {
		{ "plain, dry", Plain, 0.f, 0, true, 1, false },
		{ "plain, rain", Plain, 64.f, 0, true, 2, false },
		{ "plain, rain with the ramp off", Plain, 64.f, 1, true, 1, false },
		{ "through the normal map", Mapped, 0.f, 0, true, 1, true },
		{ "through the normal map, no parallax on the device", Mapped, 0.f, 0, false, 1, false },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Device->UseParallaxMapping = C.DeviceParallax;
		FEnvironmentPassBlock Block;
		Block.NormalTexture = C.Form == Mapped ? Normal : nullptr;
		Block.RainNormalTexture = RainNormal;
		Block.EnvironmentCube = Cube;
		Block.MaskTexture = Mask;
		Block.HeightTexture = Height;
		const float Colour[4] = { 0.5f, 0.25f, 1.f, 1.f };
		for (INT c = 0; c < 4; ++c) Block.EnvironmentColor[c] = Colour[c];
		Block.RainStrength = C.Rain;
		Block.RainScale = 50.f;
		Block.RainRampOff = C.RampOff;
		Block.RainRampStart = 100.f;
		Block.RainRampEnd = 300.f;
		Block.MaskFactor = 0.25f;
		Block.MaskLevel = 0.5f;
		Block.MaskWeight = 51;
		Block.HeightScale = 0.125f;
		Block.FogOn = 1;
		Block.ExtraX = 0.75f;
		Block.ExtraY = -0.25f;
		d3dtest::FTriangleCallback Callback(1);
		const size_t Before = Observer().Draws().size();
		d3dpass::DrawEnvironmentPassSM3(RI, &Callback, Block);
		ASSERT_EQ(Callback.Draws, C.Draws);
		ASSERT_EQ(Observer().Draws().size(), Before + static_cast<size_t>(C.Draws));

		const DeviceState& S = Observer().Draws()[Before].State;
		const bool Normalled = C.Form == Mapped;
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexC(Normalled ? 15 : 14, 1)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelC(Normalled ? 7 : 6)));
		EXPECT_NE(S.PixelShader, 0u);
		ExpectRow(S.VertexConstants[20], 0.5f, 0.25f, 1.f, 1.f, "the colour");
		ExpectRow(S.VertexConstants[21], C.Rain != 0.f ? 1.f : 0.f, 0.f, 1.f / 200.f, 0.5f, "the rain ramp");
		ExpectRow(S.VertexConstants[22], -C.Rain / 128.f, 1.f, 0.f, 1.f, "the rain's share");
		// The rain falls along -z, in the object half as far.
		ExpectRow(S.VertexConstants[23], 0.f, 0.f, C.Rain != 0.f ? -0.5f : 0.f, 0.f, "the rain's way");
		ExpectRow(S.VertexConstants[24], 2.f, 0.f, 0.f, 50.f, "the placement, transposed");
		ExpectRow(S.VertexConstants[27], 0.f, 0.f, 0.f, 1.f, "the placement's last row");
		// Both forms hold the way back into the object; the plain one without its translation.
		ExpectRow(S.VertexConstants[28], 0.5f, 0.f, 0.f, 0.f, "the way back");
		ExpectRow(S.PixelConstants[1], 0.5f, 1.f, 0.8f, 0.2f, "the mask");
		ExpectRow(S.PixelConstants[2], 0.75f, -0.25f, 0.f, 0.f, "the fog");
		EXPECT_EQ(S.PixelBools[1], 0);
		EXPECT_EQ(S.PixelBools[2], 1) << "a mask weight below 255";
		EXPECT_EQ(S.PixelBools[3], 1) << "fog";
		EXPECT_EQ(S.Textures[3], Observer().IdOf(Cube));
		EXPECT_EQ(S.Textures[2], Observer().IdOf(Mask));
		if (Normalled)
		{
			EXPECT_EQ(S.Textures[0], Observer().IdOf(Normal));
			EXPECT_EQ(S.PixelBools[0], C.Parallax ? 1 : 0);
			if (C.Parallax)
			{
				EXPECT_EQ(S.Textures[4], Observer().IdOf(Height));
				EXPECT_EQ(S.SamplerStates[4][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
				ExpectRow(S.PixelConstants[3], 0.125f, 0.0625f, 0.f, 0.f, "the height");
				Device->StateCache.CommitStates();
				EXPECT_EQ(Device->StateCache.AppliedSamplerState(4, CSS_AddressU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
			}
		}
		if (C.Draws < 2) continue;
		// The rain draw: the rain normal at stage 0 through the normal-mapped programs, the rows of
		// the way back with its translation, the rain's share and streak size, the object's first
		// two rows in c14-c15; then the texture rows at rest again.
		const DeviceState& R = Observer().Draws()[Before + 1].State;
		EXPECT_EQ(R.VertexShader, Observer().IdOf(Device->Programs.VertexC(15, 1)));
		EXPECT_EQ(R.PixelShader, Observer().IdOf(Device->Programs.PixelC(7)));
		EXPECT_EQ(R.Textures[0], Observer().IdOf(RainNormal));
		EXPECT_EQ(R.PixelBools[0], 0) << "no parallax in the rain";
		ExpectRow(R.VertexConstants[28], 0.5f, 0.f, 0.f, 0.f, "the way back");
		ExpectRow(R.VertexConstants[22], C.Rain / 128.f, 0.f, 0.5f, 0.f, "the rain's share and streaks");
		ExpectRow(R.VertexConstants[14], 0.5f, 0.f, 0.f, 0.f, "the rain's first row");
		ExpectRow(R.VertexConstants[15], 0.f, 0.5f, 0.f, 0.f, "the rain's second row");
		d3dtest::FTriangleCallback Probe(1);
		RI->DrawCallbackFacing(&Probe, 0.f, 0.f);
		ExpectRow(Observer().Draws().back().State.VertexConstants[14], 1.f / 2048.f, 0.f, 0.f, 0.f, "the texture rows at rest");
	}
	End(RI);
}

// The basic material reflects its environment cube over its lit passes where it has a specular
// term and an environment brightness, keeping the target's alpha; shader model 2 through its rows
// of table B and the environment's shader family.
TEST_F(EnvironmentPassTest, TheBasicMaterialAddsItsReflectionOverItsLitPasses)
{
	const struct { const char* Name; INT Model; INT Format; bool Cube; BYTE MaskLevel; BYTE Brightness; INT Draws; } Cases[] = {
		{ "reflecting", 3, 1, true, 128, 200, 2 },
		{ "a reflecting character", 3, 2, true, 128, 200, 2 },
		{ "no specular term", 3, 1, true, 0, 200, 1 },
		{ "no brightness", 3, 1, true, 128, 0, 1 },
		{ "a flat picture for environment", 3, 1, false, 128, 200, 1 },
		{ "shader model 2", 2, 1, true, 128, 200, 2 },
		{ "a reflecting character on shader model 2", 2, 2, true, 128, 200, 2 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Model);
		PlaceSharedTextures({ { 1, MakeEngineTexture() } });
		UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
		Made.push_back(Basic);
		UCubemap* Cube = MakeCube();
		Basic->Environment = C.Cube ? static_cast<UMaterial*>(Cube) : MakeEngineTexture();
		Basic->SpecularMaskLevel = C.MaskLevel;
		Basic->EnvironmentBrightness = C.Brightness;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(C.Format, &Lights);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Basic, &Callback);
		ASSERT_EQ(Callback.Draws, C.Draws);
		if (C.Draws == 2)
		{
			const DeviceState& S = Observer().Draws()[Before + 1].State;
			// Shader model 2 reflects through its own rows (the same programs) and its family; the
			// material keeps no mask weight, so the mask is weighed (switch 2).
			const INT Row = C.Format == 2 ? 6 : (C.Model == 2 ? 12 : 14);
			IDirect3DVertexShader9* Vertex = C.Model == 2 ? Device->Programs.VertexB(Row, C.Format) : Device->Programs.VertexC(Row, C.Format);
			EXPECT_NE(Vertex, nullptr);
			EXPECT_EQ(S.VertexShader, Observer().IdOf(Vertex));
			// White (saturation 255) at the material's brightness.
			ExpectReflection(S, RI, Cube, C.Model, 0x4);
			EXPECT_FLOAT_EQ(S.PixelConstants[1][1], 2.f * 128.f / 255.f);
		}
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaBlendEnable), 0u);
		End(RI);
	}
}

// Glass adds its reflection over its translucent base layer on shader models 3 and 2 (its lighting
// layer), with the glass's switch on, no fog and its specular level as the mask level; below shader
// level 2 weighed by the mask it lays in the destination alpha first; level geometry draws plain.
TEST_F(EnvironmentPassTest, GlassAddsItsReflectionOverItsBaseLayer)
{
	const struct { const char* Name; INT Model; INT Format; BYTE Brightness; INT Draws; } Cases[] = {
		{ "reflecting", 3, 1, 200, 2 },
		{ "no brightness", 3, 1, 0, 1 },
		{ "level geometry", 3, 0, 200, 1 },
		{ "shader model 2", 2, 1, 200, 2 },
		// The mask, the base layer, the reflection the mask weighs.
		{ "shader level 1", 1, 1, 200, 3 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Model);
		PlaceSharedTextures({ { 1, MakeEngineTexture() }, { 4, MakeEngineTexture() } });
		UGHX_glass_material* Glass = static_cast<UGHX_glass_material*>(UObject::ConstructObject(UGHX_glass_material::StaticClass(), GTransientPackage));
		Made.push_back(Glass);
		UCubemap* Cube = MakeCube();
		Glass->Environment = Cube;
		Glass->EnvironmentBrightness = C.Brightness;
		Glass->EnvironmentSaturation = 255;
		Glass->SpecularLevel = 64;
		Glass->Alpha = 128;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(C.Format, &Lights);
		const size_t Before = Observer().Draws().size();
		RI->RenderGlassMaterial(Glass, &Callback);
		ASSERT_EQ(Callback.Draws, C.Draws);
		if (C.Model == 1)
		{
			const DeviceState& M = Observer().Draws()[Before].State;
			EXPECT_EQ(M.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_GlassMask, 1)));
			EXPECT_NE(M.VertexShader, 0u);
			EXPECT_EQ(M.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_GlassMask)));
			EXPECT_NE(M.PixelShader, 0u);
			EXPECT_FLOAT_EQ(M.VertexConstants[20][3], 64.f / 255.f) << "the specular level";
			EXPECT_EQ(M.RenderStates[D3DRS_COLORWRITEENABLE], 8u);
			EXPECT_EQ(Observer().Draws()[Before + 1].State.RenderStates[D3DRS_COLORWRITEENABLE], 7u) << "the base layer keeps the mask";
			const DeviceState& S = Observer().Draws()[Before + 2].State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_EnvironmentPlain)));
			EXPECT_EQ(S.Textures[3], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture()));
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTALPHA));
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
		}
		else if (C.Draws == 2)
		{
			const DeviceState& S = Observer().Draws()[Before + 1].State;
			// The glass's switch 1 on, no fog; shader model 2 takes them as its family's permutation.
			ExpectReflection(S, RI, Cube, C.Model, 0x2);
			ExpectRow(S.PixelConstants[1], 0.f, 2.f * 64.f / 255.f, 0.f, 1.f, "the mask");
			if (C.Model >= 3)
			{
				EXPECT_EQ(S.PixelBools[1], 1) << "the glass's switch";
				EXPECT_EQ(S.PixelBools[3], 0) << "no fog";
			}
			EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		}
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ZWriteEnable), 1u);
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaBlendEnable), 0u);
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
		End(RI);
	}
}

// Below shader level 2 the base texture's pass leaves the specular mask in the destination alpha (a
// pass of its own does when nothing was lit) and the reflection is added weighed by it.
TEST_F(EnvironmentPassTest, AtShaderLevelOneTheReflectionIsWeighedByTheMaskInTheDestinationAlpha)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	enum { Light1, Base, Textured, Mask, Reflection };
	const struct { const char* Name; INT Format; bool Lit; BYTE Brightness; std::vector<int> Draws; } Cases[] = {
		{ "lit", 1, true, 200, { Light1, Base, Reflection } },
		{ "a lit character", 2, true, 200, { Light1, Base, Reflection } },
		{ "nothing lights it", 1, false, 200, { Mask, Reflection } },
		{ "no reflection", 1, true, 0, { Light1, Textured } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Open(32, 32));
		ASSERT_EQ(Device->ShaderLevel, 1);
		PlaceSharedTextures({ { 1, MakeEngineTexture() }, { 4, MakeEngineTexture() } });
		UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
		Made.push_back(Basic);
		UCubemap* Cube = MakeCube();
		Basic->Environment = Cube;
		Basic->SpecularMaskLevel = 128;
		Basic->EnvironmentBrightness = C.Brightness;
		if (!C.Lit) Lights.ListC.clear();
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(C.Format, &Lights);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Basic, &Callback);
		ASSERT_EQ(Callback.Draws, static_cast<INT>(C.Draws.size()));
		const bool Character = C.Format == 2;
		for (size_t d = 0; d < C.Draws.size(); ++d)
		{
			SCOPED_TRACE(::testing::Message() << "draw " << d);
			const DeviceState& S = Observer().Draws()[Before + d].State;
			const int Kind = C.Draws[d];
			const INT Pixel[] = { Character ? PSA_CharacterLights : PSA_OneLight, PSA_BaseWithWeighedMask, PSA_Textured, PSA_WeighedMask,
				PSA_EnvironmentPlain };
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(Pixel[Kind])));
			EXPECT_NE(S.PixelShader, 0u);
			if (Kind == Base || Kind == Mask)
			{
				// The mask level over 512 when the doubling multiplies it in, over 255 alone; the material's
				// mask weight of 0 weighs the map by its red.
				EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(Character ? VSA_WeighedMaskCharacter : VSA_WeighedMask, C.Format)));
				EXPECT_NE(S.VertexShader, 0u);
				ExpectRow(S.VertexConstants[20], 0.f, 0.f, 0.f, 128.f / (Kind == Base ? 512.f : 255.f), "the mask");
				ExpectRow(S.PixelConstants[0], 0.f, 0.f, 1.f, 0.f, "the weight");
				EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], Kind == Base ? 15u : 8u);
				if (Kind == Mask) EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
				else EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTCOLOR));
			}
			if (Kind == Reflection)
			{
				EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(Character ? VSA_EnvironmentPlainCharacter : VSA_EnvironmentPlain, C.Format)));
				EXPECT_NE(S.VertexShader, 0u);
				EXPECT_EQ(S.Textures[3], Observer().IdOf(RI->GetMaterialTexture(Cube)->GetBaseTexture()));
				EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
				EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTALPHA));
				EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
				EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
			}
		}
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
		End(RI);
		Lights.ListC = { &Light };
	}
}
