// The highlights of a primitive's specular point lights on the recording
// device: below shader level 2 a draw per light (four lights in one draw on
// characters) added over the surface by the mask in the destination alpha; on
// shader levels 2 to 4 the highlight switches and registers of the lit pass.
// Each expected constant is computed in the test from its lights and material.
#include "D3DDeviceFixture.h"

#include "d3d/D3DShaderFamily.h"
#include "d3d/D3DHighlightPasses.h"

#include "core/Math/Color.h"
#include "engine/Level/Light.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <memory>

using namespace d3d9;

namespace
{
	// The falloff a level-1 highlight takes for a lamp of this specular radius.
	FLOAT SpecularAtten(FLOAT Radius)
	{
		const FLOAT M = 100.f / Radius;
		return -(M * (2.f - M / 2.f));
	}

	class HighlightPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		// A light of the given radii whose actor gives a highlight or not, at Where with a specular
		// colour of its own; into the second list (the highlights') and, with InFirst, the first.
		FSceneLight* AddLight(const FVector& Where, FLOAT Radius, FLOAT SpecularRadius, UBOOL Highlight, UBOOL InFirst, UBOOL InSecond = 1)
		{
			ALight* Actor = Make<ALight>();
			// The brightness bytes of the shiny material below, so that a light lights it by its own colours.
			Actor->DiffuseBrightness = 16;
			Actor->SpecularBrightness = 128;
			Actor->SpecularRadius = SpecularRadius;
			Actor->LightTermFlags = Highlight ? ALight::LTF_Specular : 0;
			Lights.push_back(std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f));
			FSceneLight* L = Lights.back().get();
			L->Actor = Actor;
			L->Location = Where;
			L->Radius = Radius;
			L->Colour = FPlane(1.f, 1.f, 1.f, 1.f);
			L->SecondColour = FPlane(0.8f, 0.4f, 0.2f, 1.f);
			if (InFirst) LightInfo.ListC.push_back(L);
			if (InSecond) LightInfo.SecondPointLights.push_back(L);
			return L;
		}
		UGHX_basic_material* Shiny()
		{
			UGHX_basic_material* M = Make<UGHX_basic_material>();
			M->Base = MakeTexture();
			M->DiffuseBrightness = 16;
			M->SpecularMaskLevel = 255;
			M->SpecularBrightness = 128;
			M->SpecularExponentLevel = 102;
			M->SpecularExponentMapFactor = 51;
			M->MaskWeight = 255;
			return M;
		}
		FD3DRenderInterface* Begin() { return BeginWithStream(Stream); }
		// Begun with the object standing 50 units up.
		FD3DRenderInterface* BeginRaised()
		{
			FD3DRenderInterface* RI = Begin();
			FMatrix World = appD3DIdentityMatrix();
			World.M[3][2] = 50.f;
			RI->SetTransform(TT_World, World, 1.f, 1.f);
			return RI;
		}

		std::vector<std::unique_ptr<FSceneLight>> Lights;
		FPrimitiveLightInfo LightInfo;
		d3dtest::FZeroTriangle Stream{36};
	};
}

// Below shader level 2 each light of the second list whose actor gives a highlight draws once, with
// its place in the object, its specular colour scaled by the block and its falloff; a light without
// a highlight or without a positive specular radius draws nothing (the falloff would divide by it).
TEST_F(HighlightPassTest, EachHighlightOfAStaticMeshDrawsOnceWithItsConstants)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	ASSERT_EQ(Device->ShaderLevel, 1);
	PlaceSharedTextures({ { 1, MakeTexture() } });
	const struct { const char* Name; FLOAT SpecularRadius; UBOOL Highlight; UBOOL Draws; } Cases[] = {
		{ "radius 100", 100.f, 1, 1 },
		{ "radius 400", 400.f, 1, 1 },
		{ "no highlight", 100.f, 0, 0 },
		{ "no specular radius", 0.f, 1, 0 },
		{ "negative specular radius", -50.f, 1, 0 },
	};
	for (const auto& C : Cases) AddLight(FVector(110.f, 20.f, -30.f), 300.f, C.SpecularRadius, C.Highlight, 0);
	FD3DRenderInterface* RI = Begin();
	FMatrix World = appD3DIdentityMatrix();
	World.M[3][0] = 10.f;
	RI->SetTransform(TT_World, World, 1.f, 1.f);
	FSpecularPassBlock Block;
	Block.ColorScale[0] = 0.5f;
	Block.ColorScale[1] = 0.25f;
	Block.ColorScale[2] = 2.f;
	Block.ExponentLevelByte = 51;
	Block.ExponentMapFactorByte = 102;
	Block.RainByte = 64;
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	const size_t Before = Observer().Draws().size();
	ASSERT_TRUE(d3dpass::CanDrawSpecularLightsPass(RI, &Callback));
	EXPECT_EQ(d3dpass::DrawSpecularLightsPass(RI, &Callback, Block), 2);
	ASSERT_EQ(Observer().Draws().size(), Before + 2);
	size_t Draw = Before;
	for (const auto& C : Cases)
	{
		if (!C.Draws) continue;
		SCOPED_TRACE(C.Name);
		const DeviceState& S = Observer().Draws()[Draw++].State;
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_PointSpecular, 1)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_PointSpecular)));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		const FLOAT A = SpecularAtten(C.SpecularRadius);
		const FLOAT Place[4] = { 100.f, 20.f, -30.f, 0.5f };
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.VertexConstants[20][c], Place[c]) << c;
		const FLOAT Colour[4] = { 0.4f, 0.1f, 0.4f, A };
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.VertexConstants[21][c], Colour[c]) << c;
		EXPECT_FLOAT_EQ(S.PixelConstants[0][3], A / 2.f);
		EXPECT_FLOAT_EQ(S.PixelConstants[1][2], 51.f / 255.f);
		EXPECT_FLOAT_EQ(S.PixelConstants[1][3], 102.f / 255.f);
	}
	// A specular radius of 100 puts -1.5 in the vertex falloff and half of it in pixel c0.w.
	EXPECT_FLOAT_EQ(Observer().Draws()[Before].State.VertexConstants[21][3], -1.5f);
	EXPECT_FLOAT_EQ(Observer().Draws()[Before].State.PixelConstants[0][3], -0.75f);
	// A primitive without highlight lights draws nothing.
	FPrimitiveLightInfo None;
	d3dtest::FTriangleCallback Dark(1, &None);
	EXPECT_EQ(d3dpass::DrawSpecularLightsPass(RI, &Dark, Block), 0);
	EXPECT_EQ(Dark.Draws, 0);
	End(RI);
}

// One draw carries a character's four leading highlight lamps, whether or not its diffuse lights
// are drawn; a fifth gets no pass, and the rain rows and ramp go along in the same draw.
TEST_F(HighlightPassTest, ACharacterTakesTheFirstFourHighlightsInOneDraw)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	PlaceSharedTextures({ { 1, MakeTexture() } });
	for (INT i = 0; i < 5; ++i) AddLight(FVector(10.f * i, 5.f, 0.f), 300.f, 100.f + 100.f * i, i != 1, i % 2 == 0);
	FD3DRenderInterface* RI = Begin();
	FSpecularPassBlock Block;
	Block.RainRampStart = 100.f;
	Block.RainRampEnd = 300.f;
	Block.RainByte = 64;
	Block.RainScale = 50.f;
	d3dtest::FTriangleCallback Callback(2, &LightInfo);
	const size_t Before = Observer().Draws().size();
	EXPECT_EQ(d3dpass::DrawSpecularLightsPass(RI, &Callback, Block), 1);
	ASSERT_EQ(Observer().Draws().size(), Before + 1);
	const DeviceState& S = Observer().Draws().back().State;
	EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_PointSpecularCharacter, 2)));
	EXPECT_NE(S.VertexShader, 0u);
	EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_PointSpecularBatched)));
	EXPECT_NE(S.PixelShader, 0u);
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(::testing::Message() << "light " << i);
		EXPECT_FLOAT_EQ(S.VertexConstants[20 + i][0], 10.f * i);
		EXPECT_FLOAT_EQ(S.VertexConstants[24 + i][0], 0.8f);
		EXPECT_FLOAT_EQ(S.VertexConstants[24 + i][3], SpecularAtten(100.f + 100.f * i));
	}
	// c28-c29 the rain's streak rows (scale x 0.01), c30 its way in the object with its amount, c32 the ramp.
	EXPECT_FLOAT_EQ(S.VertexConstants[28][0], 0.5f);
	EXPECT_FLOAT_EQ(S.VertexConstants[29][1], 0.5f);
	EXPECT_FLOAT_EQ(S.VertexConstants[30][2], -1.f);
	EXPECT_FLOAT_EQ(S.VertexConstants[30][3], 0.5f);
	const FLOAT Ramp[4] = { 1.f, 0.f, 1.f / 200.f, 0.5f };
	for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.VertexConstants[32][c], Ramp[c]) << c;
	End(RI);
}

// At shader level 1 a shiny material draws its light, the base texture with the mask into the
// destination alpha, then its highlights weighed by that alpha; without highlight lights it draws
// no highlight pass, and a material without a specular term none either.
TEST_F(HighlightPassTest, TheLevelOneBasicPassAddsTheHighlightsOverTheMaskItLeftInAlpha)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	PlaceSharedTextures({ { 1, MakeTexture() } });
	const struct { const char* Name; UBOOL SpecularTerm; UBOOL Highlights; std::vector<INT> Pixel; } Cases[] = {
		{ "with highlights", 1, 1, { PSA_OneLight, PSA_BaseWithMask, PSA_PointSpecular } },
		{ "no highlight light", 1, 0, { PSA_OneLight, PSA_Textured } },
		{ "no specular term", 0, 1, { PSA_OneLight, PSA_Textured } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Lights.clear();
		LightInfo = FPrimitiveLightInfo();
		AddLight(FVector(0.f, 0.f, 50.f), 300.f, 200.f, 1, 1, C.Highlights);
		// As the gathering sets it for a second list that holds a light.
		LightInfo.UnshadowedSpecularLights = C.Highlights;
		UGHX_basic_material* M = Shiny();
		if (!C.SpecularTerm) M->SpecularMaskLevel = 0;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(M, &Callback);
		// The fog overlay follows the passes of the lighting.
		ASSERT_GE(Observer().Draws().size(), Before + C.Pixel.size());
		for (size_t d = 0; d < C.Pixel.size(); ++d)
		{
			SCOPED_TRACE(::testing::Message() << "draw " << d);
			const DeviceState& S = Observer().Draws()[Before + d].State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Pixel[d])));
			if (C.Pixel[d] != PSA_PointSpecular) continue;
			EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTALPHA));
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			// The material's specular colour scales the light's: 128 of 255, white.
			EXPECT_NEAR(S.VertexConstants[21][0], 0.8f * 128.f / 255.f, 1e-5f);
			EXPECT_FLOAT_EQ(S.VertexConstants[21][3], SpecularAtten(200.f));
			EXPECT_FLOAT_EQ(S.PixelConstants[1][2], 102.f / 255.f);
			EXPECT_FLOAT_EQ(S.PixelConstants[1][3], 51.f / 255.f);
		}
		if (C.Pixel.back() != PSA_PointSpecular)
		{
			for (size_t d = Before; d < Observer().Draws().size(); ++d)
				EXPECT_NE(Observer().Draws()[d].State.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_PointSpecular))) << d;
		}
		End(RI);
	}
}

// On shader levels 2 to 4 a light's highlight is its pass's switch 8 + n with its colour and
// falloff (eight times the form of its specular radius) in pixel c(7 + 2n): on for a light whose
// actor gives one with a positive specular radius, while the primitive has highlight lights at all;
// a light only in the second list is lit as well, and a light in both lists is drawn once.
TEST_F(HighlightPassTest, TheLitPassTurnsOnTheHighlightOfEachSpecularLight)
{
	const struct { const char* Name; AdapterProfile Adapter; INT Level; } Adapters[] = {
		{ "shader model 3", AdapterProfile::ShaderModel3(), 3 },
		{ "shader model 2", AdapterProfile::ShaderModel2(512), 2 },
	};
	for (const auto& A : Adapters)
	{
		SCOPED_TRACE(A.Name);
		d3dtest::Options().Adapter = A.Adapter;
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(A.Level);
		PlaceSharedTextures({ { 1, MakeTexture() } });
		Lights.clear();
		LightInfo = FPrimitiveLightInfo();
		// Light 0 in the first list only; 1 in both, with a highlight; 2 in both, its actor giving
		// none; 3 only in the second list, with a highlight but no specular radius; 4 only in the second.
		AddLight(FVector(0.f, 0.f, 50.f), 300.f, 100.f, 1, 1, 0);
		AddLight(FVector(10.f, 0.f, 50.f), 300.f, 200.f, 1, 1);
		AddLight(FVector(20.f, 0.f, 50.f), 300.f, 200.f, 0, 1);
		AddLight(FVector(30.f, 0.f, 50.f), 300.f, 0.f, 1, 0);
		AddLight(FVector(40.f, 0.f, 50.f), 400.f, 50.f, 1, 0);
		LightInfo.UnshadowedSpecularLights = 1;
		UGHX_basic_material* M = Shiny();
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(M, &Callback);
		ASSERT_EQ(Callback.Draws, 2);
		// Four lights then one: 0, 1, 2 of the first list, 3 and 4 of the second.
		const FLOAT Xs[2][4] = { { 0.f, 10.f, 20.f, 30.f }, { 40.f } };
		const UBOOL Highlights[2][4] = { { 1, 1, 0, 0 }, { 1 } };
		const FLOAT SpecularRadii[2][4] = { { 100.f, 200.f, 0.f, 0.f }, { 50.f } };
		const INT Counts[2] = { 4, 1 };
		for (INT Pass = 0; Pass < 2; ++Pass)
		{
			SCOPED_TRACE(::testing::Message() << "pass " << Pass);
			const DeviceState& S = Observer().Draws()[Before + static_cast<size_t>(Pass)].State;
			for (INT n = 0; n < Counts[Pass]; ++n)
			{
				SCOPED_TRACE(::testing::Message() << "light " << n);
				EXPECT_FLOAT_EQ(S.VertexConstants[102 + n][0], Xs[Pass][n]);
				if (A.Level == 3) { EXPECT_EQ(S.PixelBools[8 + n] != 0, Highlights[Pass][n] != 0); }
				if (Highlights[Pass][n]) { EXPECT_FLOAT_EQ(S.PixelConstants[7 + 2 * n][3], 8.f * d3dtest::PointLightAtten(SpecularRadii[Pass][n])); }
				if (Highlights[Pass][n]) { EXPECT_NEAR(S.PixelConstants[7 + 2 * n][0], 0.8f * 128.f / 255.f * 16.f * 128.f / 255.f, 1e-5f); }
			}
			if (A.Level == 3) { EXPECT_EQ(S.PixelBools[12], 1) << "the specular term"; }
		}
		End(RI);
	}
}

// From shader level 2 up, a character's lit pass carries its diffuse lights and its four leading
// highlight lamps together: switch 2 with the highlights in c126-c133 (the lamp's specular colour
// times the material's, four times over, and a falloff that shrinks as the radius grows), and with
// wrap lighting switch 1, the diffuse in c123, the wrap colour in c124, the wrap level in pixel c5
// and the lights at unit scale.
TEST_F(HighlightPassTest, ACharacterTakesItsHighlightsAndWrapInItsLitPass)
{
	const struct { const char* Name; INT Level; BYTE Wrap; } Cases[] = {
		{ "shader model 3", 3, 0 },
		{ "shader model 3, wrapping", 3, 200 },
		{ "shader model 2, wrapping", 2, 200 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::Options().Adapter = C.Level == 3 ? AdapterProfile::ShaderModel3() : AdapterProfile::ShaderModel2(512);
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Level);
		PlaceSharedTextures({ { 1, MakeTexture() } });
		Lights.clear();
		LightInfo = FPrimitiveLightInfo();
		AddLight(FVector(0.f, 0.f, 50.f), 300.f, 100.f, 1, 1, 0);
		for (INT i = 0; i < 5; ++i) AddLight(FVector(10.f * i, 0.f, 50.f), 100.f + 100.f * i, 100.f, i != 2, 0);
		UGHX_basic_material* M = Shiny();
		M->WrapLevel = C.Wrap;
		M->WrapBrightness = 255;
		M->WrapSaturation = 255;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(2, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(M, &Callback);
		ASSERT_EQ(Callback.Draws, 1);
		const DeviceState& S = Observer().Draws()[Before].State;
		EXPECT_EQ(S.VertexBools[0], 1);
		EXPECT_EQ(S.VertexBools[1] != 0, C.Wrap != 0);
		EXPECT_EQ(S.VertexBools[2], 1);
		// The material's specular colour: white at 128 of 255.
		const FLOAT Specular = 128.f / 255.f;
		for (INT k = 0; k < 4; ++k)
		{
			SCOPED_TRACE(::testing::Message() << "highlight " << k);
			const FLOAT G = (100.f + 100.f * k) * 0.01f;
			EXPECT_FLOAT_EQ(S.VertexConstants[126 + k][0], 10.f * k);
			EXPECT_NEAR(S.VertexConstants[130 + k][0], 4.f * 0.8f * Specular, 1e-5f);
			EXPECT_NEAR(S.VertexConstants[130 + k][2], 4.f * 0.2f * Specular, 1e-5f);
			EXPECT_FLOAT_EQ(S.VertexConstants[130 + k][3], 2.f / G - 0.5f / (G * G));
		}
		// The diffuse light: at unit scale with wrap lighting, else four times the material's diffuse (16 of 255).
		const FLOAT D = 16.f / 255.f;
		EXPECT_NEAR(S.VertexConstants[24][0], C.Wrap ? 1.f : 4.f * D, 1e-5f);
		if (C.Wrap)
		{
			EXPECT_NEAR(S.VertexConstants[123][0], 4.f * D, 1e-5f);
			// A white wrap colour: its bytes times 4/255.
			EXPECT_NEAR(S.VertexConstants[124][1], FColor::FromPlane(FPlane(1.f, 1.f, 1.f, 1.f)).G * 4.f / 255.f, 1e-5f);
			EXPECT_FLOAT_EQ(S.PixelConstants[5][2], 200.f / 255.f);
			EXPECT_FLOAT_EQ(S.PixelConstants[5][3], 0.5f);
		}
		End(RI);
	}
}

namespace
{
	// A projection whose rows all differ: row i holds i + 1 and its index.
	FMatrix TellingProjection()
	{
		FMatrix M;
		for (INT i = 0; i < 4; ++i)
			for (INT j = 0; j < 4; ++j) M.M[i][j] = static_cast<FLOAT>(10 * (i + 1) + j);
		return M;
	}
}

// Below shader level 2 the projected lights draw before the point lights, a pass each: first those
// alpha-shadowed (weighed by the destination alpha), then the others, the first of which carries the
// ambient; each with its projection, place, colour and plane, its picture projected at stage 0. A
// projected light without a radius has no plane to fade along and draws nothing.
TEST_F(HighlightPassTest, LevelOneProjectedLightsDrawAPassEachBeforeThePointLights)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	PlaceSharedTextures({ { 1, MakeTexture() } });
	UTexture* Picture = MakeTexture();
	FSceneLight* Point = AddLight(FVector(0.f, 0.f, 50.f), 300.f, 0.f, 0, 1, 0);
	FSceneLight* Projected[3];
	for (INT i = 0; i < 3; ++i)
	{
		Projected[i] = AddLight(FVector(100.f * i, 0.f, 200.f), i == 2 ? 0.f : 400.f, 0.f, 0, 0, 0);
		Projected[i]->Direction = FVector(0.f, 0.f, -1.f);
		Projected[i]->CombinedLightMatrix = TellingProjection();
		Projected[i]->Actor->ProjectedTexture = Picture;
		LightInfo.ProjectedLights.push_back(Projected[i]);
	}
	// The second counts as shadowed in alpha: its actor casts no light through its shadow (0).
	Projected[1]->RecordFlags |= SLF_ShadowFading;
	LightInfo.Ambient = FPlane(0.25f, 0.5f, 1.f, 1.f);
	UGHX_basic_material* M = Shiny();
	M->SpecularMaskLevel = 0;
	FD3DRenderInterface* RI = BeginRaised();
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	const size_t Before = Observer().Draws().size();
	RI->RenderBasicMaterial(M, &Callback);
	// The shadowed light, the plain one, the point light, then the base texture and the fog overlay.
	ASSERT_GE(Observer().Draws().size(), Before + 4);
	const FLOAT D = 16.f / 255.f;
	const struct { const FSceneLight* Light; UBOOL Shadowed; } Expected[2] = { { Projected[1], 1 }, { Projected[0], 0 } };
	for (INT d = 0; d < 2; ++d)
	{
		SCOPED_TRACE(::testing::Message() << "projected draw " << d);
		const DeviceState& S = Observer().Draws()[Before + static_cast<size_t>(d)].State;
		const FSceneLight& L = *Expected[d].Light;
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_ProjectedLight, 1)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_ProjectedLight)));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(Expected[d].Shadowed ? D3DBLEND_DESTALPHA : D3DBLEND_ONE));
		EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
		EXPECT_EQ(S.StageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<uint32_t>(D3DTTFF_PROJECTED));
		EXPECT_EQ(S.SamplerStates[0][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER));
		for (INT i = 0; i < 4; ++i)
			for (INT j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(S.VertexConstants[20 + i][j], 10.f * (i + 1) + j) << i << j;
		EXPECT_FLOAT_EQ(S.VertexConstants[24][0], L.Location.X);
		EXPECT_FLOAT_EQ(S.VertexConstants[24][2], 150.f);
		EXPECT_NEAR(S.VertexConstants[25][0], L.Colour.X * D, 1e-6f);
		EXPECT_FLOAT_EQ(S.VertexConstants[26][3], 5.f);
		// The plane faces down from the light: a point of the object at height h lies 150 - h from it, over the radius.
		EXPECT_FLOAT_EQ(S.VertexConstants[27][2], -1.f / 400.f);
		EXPECT_FLOAT_EQ(S.VertexConstants[27][3], 150.f / 400.f);
		// The ambient (of the diffuse, halved) rides on the first unshadowed light only.
		EXPECT_NEAR(S.PixelConstants[1][2], Expected[d].Shadowed ? 0.f : 0.5f * D, 1e-6f);
		EXPECT_FLOAT_EQ(S.PixelConstants[1][3], 1.f);
	}
	const DeviceState& Next = Observer().Draws()[Before + 2].State;
	EXPECT_EQ(Next.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_OneLight)));
	EXPECT_FLOAT_EQ(Next.VertexConstants[20][0], Point->Location.X);
	EXPECT_EQ(Next.StageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<uint32_t>(D3DTTFF_DISABLE));
	EXPECT_EQ(Next.SamplerStates[0][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
	EXPECT_FLOAT_EQ(Next.PixelConstants[1][2], 0.f) << "the ambient went with the projected light";
	End(RI);
}

// The highlights of the second projected list: a draw for each light whose actor gives a highlight
// and whose alpha shadowing is the one asked for, through its picture; a light that wets the surface
// draws again through the rain normal while the rain is on.
TEST_F(HighlightPassTest, ProjectedHighlightsDrawThroughTheirPicturesAndTheRain)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	PlaceSharedTextures({ { 1, MakeTexture() } });
	UTexture* Picture = MakeTexture();
	const struct { const char* Name; UBOOL Highlight; UBOOL Shadowed; UBOOL Rain; INT Draws; } Cases[] = {
		{ "plain", 1, 0, 0, 1 },
		{ "wetting", 1, 0, 1, 2 },
		{ "shadowed", 1, 1, 0, 0 },
		{ "no highlight", 0, 0, 0, 0 },
	};
	for (const auto& C : Cases)
	{
		FSceneLight* L = AddLight(FVector(10.f, 20.f, 30.f), 300.f, 100.f, C.Highlight, 0, 0);
		L->CombinedLightMatrix = TellingProjection();
		L->Actor->ProjectedTexture = Picture;
		if (C.Shadowed) L->RecordFlags |= SLF_ShadowFading;
		if (C.Rain) L->Actor->LightTermFlags |= ALight::LTF_Rain;
		LightInfo.SecondProjectedLights.push_back(L);
	}
	FD3DRenderInterface* RI = Begin();
	FSpecularPassBlock Block;
	Block.ColorScale[0] = 0.5f;
	Block.RainByte = 64;
	Block.RainScale = 50.f;
	Block.RainRampStart = 0.f;
	Block.RainRampEnd = 100.f;
	Block.ExponentLevelByte = 51;
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	const size_t Before = Observer().Draws().size();
	EXPECT_EQ(d3dpass::DrawProjectedSpecularPass(RI, &Callback, Block, 0), 2);
	ASSERT_EQ(Observer().Draws().size(), Before + 3);
	for (size_t d = 0; d < 3; ++d)
	{
		SCOPED_TRACE(::testing::Message() << "draw " << d);
		const DeviceState& S = Observer().Draws()[Before + d].State;
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_ProjectedSpecular, 1)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_ProjectedSpecular)));
		EXPECT_EQ(S.Textures[0], Observer().IdOf(RI->GetMaterialTexture(Picture)->GetBaseTexture()));
		EXPECT_EQ(S.StageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<uint32_t>(D3DTTFF_PROJECTED));
		EXPECT_FLOAT_EQ(S.VertexConstants[20][3], 0.5f);
		EXPECT_FLOAT_EQ(S.VertexConstants[21][0], 0.4f);
		for (INT i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(S.VertexConstants[22 + i][1], 10.f * (i + 1) + 1);
		EXPECT_FLOAT_EQ(S.PixelConstants[1][2], 51.f / 255.f);
		// The wetting light's rain share and ramp; the plain one has none.
		const FLOAT Wet = d == 0 ? 0.f : 0.5f;
		EXPECT_FLOAT_EQ(S.VertexConstants[27][0], d == 0 ? 0.f : 1.f);
		if (d < 2) { EXPECT_FLOAT_EQ(S.VertexConstants[26][0], -Wet); }
	}
	// The rain draw: the share, the streak size and the object's first two world rows.
	const DeviceState& Rain = Observer().Draws()[Before + 2].State;
	EXPECT_FLOAT_EQ(Rain.VertexConstants[26][0], 0.5f);
	EXPECT_FLOAT_EQ(Rain.VertexConstants[26][2], 0.5f);
	EXPECT_FLOAT_EQ(Rain.VertexConstants[14][0], 1.f);
	EXPECT_FLOAT_EQ(Rain.VertexConstants[15][1], 1.f);
	// Asked for the shadowed lights, only the shadowed one draws; the picture's addressing goes back after.
	EXPECT_EQ(d3dpass::DrawProjectedSpecularPass(RI, &Callback, Block, 1), 1);
	RI->DrawPrimitive(PT_TriangleList, 0, 1);
	EXPECT_EQ(Observer().Draws().back().State.StageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<uint32_t>(D3DTTFF_DISABLE));
	EXPECT_EQ(Observer().Draws().back().State.SamplerStates[0][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
	End(RI);
}

// At shader levels 2 to 4 the projected lights ride in the lit passes beside the point lights, each in
// the slot its pass's light count gives it: its place, its projection with the way over its radius as
// the third row, its colours and its picture; an alpha-shadowed one waits for the phase added through
// the destination alpha. A light in both projected lists is drawn once.
TEST_F(HighlightPassTest, ShaderLevelsTwoToFourTakeProjectedLightsIntoTheLitPasses)
{
	const struct { const char* Name; INT Level; INT Position[2], Stage[2], Pixel[2], Switch[2], Highlight[2]; DWORD Masks[2]; } Cases[] = {
		// The normal pass has a point light: shader model 3 puts the projected one in its last slot,
		// shader model 2 in its second; the deferred pass has none and uses the first.
		{ "shader model 3", 4, { 113, 103 }, { 7, 5 }, { 12, 8 }, { 6, 4 }, { 11, 9 }, {} },
		{ "ps_2_0", 2, { 108, 103 }, { 6, 5 }, { 10, 8 }, { 5, 4 }, { 10, 9 }, { 0x421u, 0x10u } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::Options().Adapter = C.Level == 4 ? AdapterProfile::ShaderModel3() : AdapterProfile::ShaderModel2(96);
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Level == 4 ? 3 : 2);
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		PlaceSharedTextures({ { 1, MakeTexture() } });
		Lights.clear();
		LightInfo = FPrimitiveLightInfo();
		AddLight(FVector(0.f, 0.f, 50.f), 300.f, 0.f, 0, 1, 0);
		UTexture* Pictures[2] = { MakeTexture(), MakeTexture() };
		FSceneLight* Projected[2];
		for (INT i = 0; i < 2; ++i)
		{
			// The first gives a highlight and is in both lists; the second is alpha-shadowed (its actor's shadow at 0).
			Projected[i] = AddLight(FVector(100.f * i, 20.f, 200.f), 400.f + 100.f * i, 0.f, i == 0, 0, 0);
			Projected[i]->Direction = FVector(0.f, 0.f, -1.f);
			Projected[i]->CombinedLightMatrix = TellingProjection();
			Projected[i]->Colour = FPlane(1.f, 0.5f, 0.25f, 1.f);
			Projected[i]->Actor->ProjectedTexture = Pictures[i];
			LightInfo.ProjectedLights.push_back(Projected[i]);
		}
		LightInfo.SecondProjectedLights.push_back(Projected[0]);
		Projected[1]->RecordFlags |= SLF_ShadowFading;
		UGHX_basic_material* M = Shiny();
		FD3DRenderInterface* RI = BeginRaised();
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(M, &Callback);
		ASSERT_EQ(Callback.Draws, 2);
		// A white diffuse of 16/255 and the light's 8 x 16/255; a white specular of 128/255 and 8 x 128/255.
		const FLOAT D = 16.f / 255.f * (8.f * 16.f / 255.f), S = 128.f / 255.f * (8.f * 128.f / 255.f);
		for (INT Pass = 0; Pass < 2; ++Pass)
		{
			SCOPED_TRACE(::testing::Message() << "pass " << Pass);
			const DeviceState& St = Observer().Draws()[Before + static_cast<size_t>(Pass)].State;
			const FSceneLight& L = *Projected[Pass];
			const INT R = C.Position[Pass];
			EXPECT_FLOAT_EQ(St.VertexConstants[R][0], L.Location.X);
			EXPECT_FLOAT_EQ(St.VertexConstants[R][1], L.Location.Y);
			EXPECT_FLOAT_EQ(St.VertexConstants[R][2], L.Location.Z - 50.f);
			EXPECT_FLOAT_EQ(St.VertexConstants[R][3], 0.f) << "no facing level";
			for (INT Row : { 0, 1, 3 })
				for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(St.VertexConstants[R + 1 + Row][c], 10.f * (Row + 1) + c) << Row << c;
			// The light looks down from z = 200; the object stands 50 up: depth (200 - 50 - z) / radius.
			EXPECT_FLOAT_EQ(St.VertexConstants[R + 3][2], -1.f / L.Radius);
			EXPECT_FLOAT_EQ(St.VertexConstants[R + 3][3], 150.f / L.Radius);
			EXPECT_FLOAT_EQ(St.VertexConstants[R + 3][0], 0.f);
			const FLOAT Colour[3] = { 1.f, 0.5f, 0.25f }, Second[3] = { 0.8f, 0.4f, 0.2f };
			for (INT c = 0; c < 3; ++c)
			{
				EXPECT_NEAR(St.PixelConstants[C.Pixel[Pass]][c], D * Colour[c], 1e-6f) << c;
				EXPECT_NEAR(St.PixelConstants[C.Pixel[Pass] + 1][c], S * Second[c], 1e-5f) << c;
			}
			EXPECT_EQ(St.Textures[C.Stage[Pass]], Observer().IdOf(RI->GetMaterialTexture(Pictures[Pass])->GetBaseTexture()));
			EXPECT_EQ(St.SamplerStates[C.Stage[Pass]][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			EXPECT_EQ(St.SamplerStates[C.Stage[Pass]][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			EXPECT_NE(St.VertexBools[C.Switch[Pass]], 0);
			if (C.Level == 4)
			{
				EXPECT_NE(St.PixelBools[C.Switch[Pass]], 0);
				// Only the first gives a highlight.
				EXPECT_EQ(St.PixelBools[C.Highlight[Pass]] != 0, Pass == 0);
				EXPECT_EQ(St.PixelBools[0] != 0, Pass == 0) << "the point light is the normal pass's";
			}
			else
				EXPECT_EQ(St.PixelShader, Observer().IdOf(Device->Programs.Family(FAMILY_StaticMeshBasic)->GetPermutation(Device->Direct3DDevice, C.Masks[Pass])));
			// The normal pass replaces the colour; the deferred one adds through the destination alpha.
			EXPECT_EQ(St.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(Pass == 0 ? D3DBLEND_ONE : D3DBLEND_DESTALPHA));
			EXPECT_EQ(St.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(Pass == 0 ? D3DBLEND_ZERO : D3DBLEND_ONE));
		}
		End(RI);
	}
}

// Below shader level 2, over a shadow term that a shadow pass left in the destination alpha, the lights
// leave the alpha alone; where a projector shadowed through the alpha draws its highlight, the alpha
// holds shadow times mask under it; the other highlights take the mask alone, laid again after it.
TEST_F(HighlightPassTest, AtShaderLevelOneTheShadowInAlphaWeighsOnlyTheShadowedHighlights)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	PlaceSharedTextures({ { 1, MakeTexture() } });
	UTexture* Picture = MakeTexture();
	struct FDraw
	{
		INT Pixel;
		uint32_t ColourWrite;
		uint32_t Blend;
		D3DBLEND Source, Destination;
	};
	const D3DBLEND Any = static_cast<D3DBLEND>(0);
	const FDraw Lamp = { PSA_OneLight, 15, 1, Any, Any }, LampKeepingTheShadow = { PSA_OneLight, 7, 1, Any, Any };
	const FDraw Base = { PSA_BaseWithMask, 15, 1, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR };
	const FDraw Mask = { PSA_Mask, 8, 0, Any, Any }, MaskIntoTheShadow = { PSA_Mask, 8, 1, D3DBLEND_DESTALPHA, D3DBLEND_ZERO };
	const FDraw ShadowedHighlight = { PSA_ProjectedSpecular, 7, 1, D3DBLEND_DESTALPHA, D3DBLEND_ONE };
	const FDraw LampHighlight = { PSA_PointSpecular, 7, 1, D3DBLEND_DESTALPHA, D3DBLEND_ONE };
	const struct
	{
		const char* Name;
		UBOOL ShadowInAlpha, LampLit, LampShines, ShadowedProjector;
		std::vector<FDraw> Draws;
	} Cases[] = {
		{ "no shadow in the alpha: the shadowed highlight is not drawn", 0, 1, 1, 1, { Lamp, Base, LampHighlight } },
		{ "over the shadow, only the lamp's highlight", 1, 1, 1, 0, { LampKeepingTheShadow, Base, Mask, LampHighlight } },
		{ "over the shadow, both highlights", 1, 1, 1, 1, { LampKeepingTheShadow, Base, ShadowedHighlight, Mask, LampHighlight } },
		{ "over the shadow, only the shadowed highlight", 1, 1, 0, 1, { LampKeepingTheShadow, Base, ShadowedHighlight } },
		{ "over the shadow, nothing lit", 1, 0, 0, 1, { MaskIntoTheShadow, ShadowedHighlight } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Lights.clear();
		LightInfo = FPrimitiveLightInfo();
		LightInfo.ShadowInAlpha = C.ShadowInAlpha;
		if (C.LampLit) AddLight(FVector(0.f, 0.f, 50.f), 300.f, 200.f, 1, 1, C.LampShines);
		if (C.ShadowedProjector)
		{
			FSceneLight* L = AddLight(FVector(10.f, 20.f, 30.f), 300.f, 100.f, 1, 0, 0);
			L->CombinedLightMatrix = TellingProjection();
			L->Actor->ProjectedTexture = Picture;
			// A shadow value of 0: alpha-shadowed however much of it the view sees.
			L->RecordFlags |= SLF_ShadowFading;
			LightInfo.SecondProjectedLights.push_back(L);
		}
		// As the gathering sets them.
		LightInfo.UnshadowedSpecularLights = C.LampShines;
		LightInfo.ShadowedSpecularLights = C.ShadowedProjector;
		FD3DRenderInterface* RI = Begin();
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderBasicMaterial(Shiny(), &Callback);
		// The fog overlay follows the passes of the lighting.
		ASSERT_GE(Observer().Draws().size(), Before + C.Draws.size());
		for (size_t d = 0; d < C.Draws.size(); ++d)
		{
			SCOPED_TRACE(::testing::Message() << "draw " << d);
			const FDraw& E = C.Draws[d];
			const DeviceState& S = Observer().Draws()[Before + d].State;
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(E.Pixel)));
			EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], E.ColourWrite);
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE] != 0, E.Blend != 0);
			if (E.Source != Any) { EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(E.Source)); }
			if (E.Destination != Any) { EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(E.Destination)); }
		}
		for (size_t d = Before + C.Draws.size(); d < Observer().Draws().size(); ++d)
		{
			const uint32_t Pixel = Observer().Draws()[d].State.PixelShader;
			EXPECT_NE(Pixel, Observer().IdOf(Device->Programs.PixelA(PSA_ProjectedSpecular))) << d;
			EXPECT_NE(Pixel, Observer().IdOf(Device->Programs.PixelA(PSA_PointSpecular))) << d;
		}
		End(RI);
	}
}

// On shader levels 2 to 4 each light comes in by its own brightness bytes, not the material's: a point
// light's diffuse and specular colours at its bytes x 16/255, a projected light's at its bytes x 8/255,
// and a light without an actor at the default bytes (64) a light actor starts with.
TEST_F(HighlightPassTest, TheLitPassScalesEachLightByItsOwnBrightnessBytes)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel3();
	ASSERT_TRUE(Open(32, 32));
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	PlaceSharedTextures({ { 1, MakeTexture() } });
	Lights.clear();
	LightInfo = FPrimitiveLightInfo();
	FSceneLight* A = AddLight(FVector(0.f, 0.f, 50.f), 300.f, 100.f, 1, 1, 0);
	A->Actor->DiffuseBrightness = 32;
	A->Actor->SpecularBrightness = 200;
	FSceneLight* B = AddLight(FVector(10.f, 0.f, 50.f), 300.f, 100.f, 1, 1, 0);
	B->Actor->DiffuseBrightness = 255;
	B->Actor->SpecularBrightness = 0;
	FSceneLight* Bare = AddLight(FVector(20.f, 0.f, 50.f), 300.f, 100.f, 1, 1, 0);
	Bare->Actor = nullptr;
	FSceneLight* Projector = AddLight(FVector(0.f, 20.f, 200.f), 400.f, 0.f, 0, 0, 0);
	Projector->Direction = FVector(0.f, 0.f, -1.f);
	Projector->CombinedLightMatrix = TellingProjection();
	Projector->Actor->DiffuseBrightness = 48;
	Projector->Actor->SpecularBrightness = 96;
	Projector->Actor->ShadowValue = 1.f;
	LightInfo.ProjectedLights.push_back(Projector);
	FD3DRenderInterface* RI = Begin();
	d3dtest::FTriangleCallback Callback(1, &LightInfo);
	const size_t Before = Observer().Draws().size();
	RI->RenderBasicMaterial(Shiny(), &Callback);
	ASSERT_EQ(Callback.Draws, 1) << "three point lights and the projector beside them share the pass";
	const DeviceState& St = Observer().Draws()[Before].State;
	// The shiny material's white diffuse of 16/255 and white specular of 128/255 colour every light;
	// each light's colour is white, its specular colour (0.8, 0.4, 0.2).
	const FLOAT Diffuse = 16.f / 255.f, Specular = 128.f / 255.f, Second[3] = { 0.8f, 0.4f, 0.2f };
	const struct { const char* Name; INT DiffuseRegister, SpecularRegister; FLOAT DiffuseByte, SpecularByte, Scale; } Cases[] = {
		{ "the first lamp", 6, 7, 32.f, 200.f, 16.f },
		{ "the second lamp", 8, 9, 255.f, 0.f, 16.f },
		{ "a lamp without an actor", 10, 11, 64.f, 64.f, 16.f },
		// Beside three point lights the projector takes shader model 3's last slot.
		{ "the projector", 12, 13, 48.f, 96.f, 8.f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		for (INT c = 0; c < 3; ++c)
		{
			EXPECT_NEAR(St.PixelConstants[C.DiffuseRegister][c], C.DiffuseByte * C.Scale / 255.f * Diffuse, 1e-5f) << c;
			EXPECT_NEAR(St.PixelConstants[C.SpecularRegister][c], C.SpecularByte * C.Scale / 255.f * Specular * Second[c], 1e-5f) << c;
		}
	}
	End(RI);
}
