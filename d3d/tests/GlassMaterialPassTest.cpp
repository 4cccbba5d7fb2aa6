// The glass material pass on the recording device: level geometry drawn
// plain with its alpha kept, the depth pre-pass the glass may ask for, and
// the translucent base layer with the constants it hands the lights pass.
#include "D3DDeviceFixture.h"

#include "engine/Level/Light.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <cstring>
#include <memory>

using namespace d3d9;

namespace
{
	class GlassMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		UGHX_glass_material* MakeGlass(BYTE Alpha, DWORD Flags)
		{
			UGHX_glass_material* Glass = Make<UGHX_glass_material>();
			Glass->Alpha = Alpha;
			Glass->GlassFlags = Flags;
			return Glass;
		}
		// A white light whose highlight colour is (0.5, 0.25, 1), its actor giving a highlight or not.
		FSceneLight* Light(UBOOL Highlight, const FVector& Where, FLOAT Radius = 300.f)
		{
			ALight* Actor = Make<ALight>();
			Actor->LightTermFlags = Highlight ? ALight::LTF_Specular : 0;
			Actor->SpecularRadius = 150.f;
			Actor->ShadowValue = 1.f;
			Owned.push_back(std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f));
			FSceneLight* L = Owned.back().get();
			L->Actor = Actor;
			L->Location = Where;
			L->Radius = Radius;
			L->Colour = FPlane(1.f, 1.f, 1.f, 1.f);
			L->SecondColour = FPlane(0.5f, 0.25f, 1.f, 1.f);
			L->Direction = FVector(0.f, 0.f, -1.f);
			return L;
		}
		// Glass half clear with a mask level of 51 drawn with the light information in the format given;
		// the callback's draws and the number of draws recorded before them.
		// A device of shader model Model (3, or 2 with 96 pixel-program slots) at that model's level, its
		// level's default texture a picture of the test's own.
		bool OpenAtShaderModel(INT Model)
		{
			d3dtest::Options().Adapter = Model == 3 ? AdapterProfile::ShaderModel3() : AdapterProfile::ShaderModel2(96);
			if (!Open(32, 32)) return false;
			Device->SetShaderLevel(Model);
			PlaceSharedTextures({ { 1, MakeTexture() } });
			return true;
		}
		// A coloured static mesh (format 3) draws with its colours in a second stream; FlagB is the callback's second flag.
		FD3DRenderInterface* DrawShinyGlass(INT Format, FPrimitiveLightInfo& LightInfo, INT& Draws, size_t& Before, BYTE FlagB = 0,
			UMaterial* HeightMap = nullptr, BYTE HeightScale = 0)
		{
			UGHX_glass_material* Glass = MakeGlass(128, 0);
			Glass->SpecularLevel = 51;
			Glass->HeightMap = HeightMap;
			Glass->HeightScale = HeightScale;
			FD3DRenderInterface* RI = Format == 3 ? BeginWithStreams(Stream, Colours) : BeginWithStream(Stream);
			d3dtest::FTriangleCallback Callback(Format, &LightInfo);
			Callback.SettingB = FlagB;
			Before = Observer().Draws().size();
			RI->RenderGlassMaterial(Glass, &Callback);
			Draws = Callback.Draws;
			return RI;
		}
		d3dtest::FZeroTriangle Stream{28};
		d3dtest::FZeroTriangle Colours{4};
		std::vector<std::unique_ptr<FSceneLight>> Owned;
	};
}

TEST_F(GlassMaterialPassTest, TheDrawsOfEachKindOfPrimitiveAndTheGlasssSurfaceColour)
{
	const struct
	{
		const char* Name;
		INT Model;
		INT Format;
		DWORD Flags;
		INT Draws;
		UBOOL PrePass;
		// The glass's diffuse saturation and brightness (hue 0: red) and the surface colour they give.
		BYTE Saturation, Brightness;
		FLOAT Surface[3];
	} Cases[] = {
		{ "level geometry", 3, 0, GLASS_ZWrite, 1, 0, 255, 255, { 1.f, 1.f, 1.f } },
		{ "static mesh", 3, 1, 0, 1, 0, 255, 255, { 1.f, 1.f, 1.f } },
		{ "red static mesh", 3, 1, 0, 1, 0, 0, 128, { 128.f / 255.f, 0.f, 0.f } },
		{ "static mesh writing depth", 3, 1, GLASS_ZWrite, 2, 1, 255, 255, { 1.f, 1.f, 1.f } },
		{ "shader model 2, writing depth", 2, 1, GLASS_ZWrite, 2, 1, 255, 255, { 1.f, 1.f, 1.f } },
		// Below shader model 2 the base layer writes the depth itself.
		{ "shader level 1, writing depth", 1, 1, GLASS_ZWrite, 1, 0, 255, 255, { 1.f, 1.f, 1.f } },
		{ "red at shader level 1", 1, 1, 0, 1, 0, 0, 128, { 128.f / 255.f, 0.f, 0.f } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(Open(32, 32));
		Device->SetShaderLevel(C.Model);
		Device->TextureMinFilter = D3DTEXF_POINT;
		UTexture* White = Make<UTexture>();
		White->Format = TEXFMT_RGBA8;
		White->Init(4, 4);
		PlaceSharedTextures({ { 1, White }, { 22, White } });
		std::vector<std::unique_ptr<FSceneLight>> Owned;
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.25f, 0.5f, 0.75f, 1.f);
		for (INT i = 0; i < 5; ++i)
		{
			Owned.push_back(std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f));
			Owned.back()->Location = FVector(10.f * i, 0.f, 0.f);
			Owned.back()->Radius = 100.f;
			Owned.back()->Colour = FPlane(1.f, 0.5f, 0.25f, 1.f);
			Lights.ListC.push_back(Owned.back().get());
		}
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(C.Format, &Lights);
		const size_t Before = Observer().Draws().size();
		UGHX_glass_material* Glass = MakeGlass(128, C.Flags);
		Glass->DiffuseSaturation = C.Saturation;
		Glass->DiffuseBrightness = C.Brightness;
		RI->RenderGlassMaterial(Glass, &Callback);
		ASSERT_EQ(Callback.Draws, C.Draws);
		if (C.Format == 0)
			// The plain pass (level geometry has no declaration here, so the device sees no draw).
			EXPECT_EQ(Device->StateCache.GetPixelShader(), Device->Programs.PixelA(PSA_Textured));
		else
		{
			const auto& Draws = Observer().Draws();
			ASSERT_EQ(Draws.size(), Before + static_cast<size_t>(C.Draws));
			const DeviceState& Last = Draws.back().State;
			EXPECT_EQ(Last.SamplerStates[0][D3DSAMP_MINFILTER], static_cast<uint32_t>(D3DTEXF_POINT));
			if (C.PrePass)
			{
				const DeviceState& Depth = Draws[Before].State;
				EXPECT_EQ(Depth.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
				EXPECT_EQ(Depth.RenderStates[D3DRS_ZWRITEENABLE], 1u);
				EXPECT_EQ(Depth.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
				EXPECT_EQ(Depth.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_FlatColour)));
			}
			EXPECT_EQ(Last.RenderStates[D3DRS_ZWRITEENABLE], C.Model == 1 && (C.Flags & GLASS_ZWrite) ? 1u : 0u);
			EXPECT_EQ(Last.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
			EXPECT_EQ(Last.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_SRCALPHA));
			EXPECT_EQ(Last.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
			EXPECT_EQ(Last.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_LitTranslucent)));
			EXPECT_EQ(Last.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_DynamicLights, C.Format)));
			EXPECT_NE(Last.VertexShader, 0u);
			// The surface term is the glass's diffuse colour over the zone's ambient, its opacity the glass's alpha.
			const FLOAT Ambient[3] = { 0.25f, 0.5f, 0.75f };
			for (INT c = 0; c < 3; ++c)
			{
				EXPECT_FLOAT_EQ(Last.VertexConstants[28][c], C.Surface[c] * Ambient[c]) << c;
				EXPECT_FLOAT_EQ(Last.VertexConstants[29][c], C.Surface[c]) << c;
			}
			EXPECT_FLOAT_EQ(Last.VertexConstants[29][3], 128.f / 255.f);
			// Four of the five lights.
			EXPECT_FLOAT_EQ(Last.VertexConstants[23][0], 30.f);
			EXPECT_FLOAT_EQ(Last.VertexConstants[27][1], 0.5f);
		}
		End(RI);
		// What the pass changed is put back.
		Device->StateCache.CommitStates();
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ZWriteEnable), 1u);
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_AlphaBlendEnable), 0u);
		EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
		EXPECT_EQ(Device->StateCache.AppliedSamplerState(0, CSS_MinFilter), static_cast<DWORD>(D3DTEXF_LINEAR));
	}
}

// At shader level 1 glass with a highlight light writes its mask into the destination alpha (its
// normal map's alpha and red by its mask weight, times its mask factor, plus its specular level),
// draws its base layer, then adds the highlight weighed by that alpha; without such a light it draws
// only the base layer.
TEST_F(GlassMaterialPassTest, GlassAtShaderLevelOneAddsItsHighlightsOverItsMask)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	ASSERT_EQ(Device->ShaderLevel, 1);
	PlaceSharedTextures({ { 1, MakeTexture() } });
	ALight* Actor = Make<ALight>();
	Actor->LightTermFlags = ALight::LTF_Specular;
	Actor->SpecularRadius = 100.f;
	FSceneLight Light(nullptr, FLightParams(), 1.f);
	Light.Actor = Actor;
	Light.Radius = 200.f;
	Light.Colour = Light.SecondColour = FPlane(1.f, 1.f, 1.f, 1.f);
	for (const UBOOL Highlight : { 1, 0 })
	{
		SCOPED_TRACE(Highlight ? "a highlight light" : "no highlight light");
		FPrimitiveLightInfo LightInfo;
		LightInfo.ListC.push_back(&Light);
		if (Highlight) LightInfo.SecondPointLights.push_back(&Light);
		UGHX_glass_material* Glass = MakeGlass(128, 0);
		Glass->SpecularLevel = 51;
		Glass->SpecularMaskMapFactor = 102;
		Glass->MaskWeight = 64;
		Glass->SpecularExponentLevel = 153;
		FD3DRenderInterface* RI = BeginWithStream(Stream);
		d3dtest::FTriangleCallback Callback(1, &LightInfo);
		const size_t Before = Observer().Draws().size();
		RI->RenderGlassMaterial(Glass, &Callback);
		const std::vector<INT> Pixels = Highlight ? std::vector<INT>{ PSA_GlassMask, PSA_LitTranslucent, PSA_PointSpecular } : std::vector<INT>{ PSA_LitTranslucent };
		ASSERT_EQ(Observer().Draws().size(), Before + Pixels.size());
		for (size_t d = 0; d < Pixels.size(); ++d)
			EXPECT_EQ(Observer().Draws()[Before + d].State.PixelShader, Observer().IdOf(Device->Programs.PixelA(Pixels[d]))) << d;
		if (Highlight)
		{
			const DeviceState& Mask = Observer().Draws()[Before].State;
			EXPECT_EQ(Mask.RenderStates[D3DRS_COLORWRITEENABLE], 8u);
			EXPECT_FLOAT_EQ(Mask.VertexConstants[20][2], 102.f / 255.f);
			EXPECT_FLOAT_EQ(Mask.VertexConstants[20][3], 51.f / 255.f);
			EXPECT_FLOAT_EQ(Mask.PixelConstants[0][2], 1.f - 64.f / 255.f);
			EXPECT_FLOAT_EQ(Mask.PixelConstants[0][3], 64.f / 255.f);
			const DeviceState& Lit = Observer().Draws()[Before + 2].State;
			EXPECT_EQ(Lit.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTALPHA));
			EXPECT_EQ(Lit.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			// The glass's highlights are the light's own colour, unscaled.
			EXPECT_FLOAT_EQ(Lit.VertexConstants[21][0], 1.f);
			EXPECT_FLOAT_EQ(Lit.VertexConstants[21][3], -1.5f);
			EXPECT_FLOAT_EQ(Lit.PixelConstants[1][2], 153.f / 255.f);
		}
		End(RI);
	}
}

// At shader levels 2 to 4 glass's lighting layer runs the basic material's light loop over the lights
// that give a highlight: one pass added over the base layer with glass's switch on, the highlight
// light's place, colours (its specular colour at 8/255 of full) and four times its falloff, the
// unshadowed projected light in the slot the pass gives it; a light without a highlight and an
// alpha-shadowed projected light are left out, and without a highlight light there is no such pass.
TEST_F(GlassMaterialPassTest, AtShaderLevelsTwoToFourTheLightingLayerAddsTheHighlightLights)
{
	const struct { const char* Name; INT Model; INT Level; INT Projected; UBOOL Highlight; INT Draws; } Cases[] = {
		{ "shader model 3", 3, 4, 113, 1, 2 },
		{ "ps_2_0", 2, 2, 108, 1, 2 },
		{ "no highlight light", 3, 4, 0, 0, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenAtShaderModel(C.Model));
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		FPrimitiveLightInfo LightInfo;
		// The dull light first: the highlight light takes the first slot all the same.
		LightInfo.SecondPointLights.push_back(Light(0, FVector(0.f, 0.f, 30.f)));
		FSceneLight* Shiny = Light(C.Highlight, FVector(10.f, 20.f, 30.f));
		LightInfo.SecondPointLights.push_back(Shiny);
		FSceneLight* Shadowed = Light(1, FVector(0.f, 0.f, 200.f));
		Shadowed->RecordFlags |= SLF_ShadowFading;
		Shadowed->Actor->ShadowValue = 0.f;
		FSceneLight* Thrown = Light(C.Highlight, FVector(0.f, 0.f, 250.f));
		LightInfo.SecondProjectedLights = { Shadowed, Thrown };
		INT Draws = 0;
		size_t Before = 0;
		FD3DRenderInterface* RI = DrawShinyGlass(1, LightInfo, Draws, Before);
		ASSERT_EQ(Draws, C.Draws);
		if (!C.Highlight)
		{
			End(RI);
			continue;
		}
		const DeviceState& S = Observer().Draws()[Before + 1].State;
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		EXPECT_EQ(S.VertexBools[7], 1);
		EXPECT_EQ(S.VertexBools[0], 1);
		EXPECT_EQ(S.VertexBools[1], 0) << "one point light";
		EXPECT_FLOAT_EQ(S.VertexConstants[102][0], 10.f);
		EXPECT_FLOAT_EQ(S.VertexConstants[102][1], 20.f);
		const FLOAT k = 100.f / 150.f;
		EXPECT_NEAR(S.PixelConstants[7][3], -4.f * (k + k * k / 4.f), 1e-5f);
		EXPECT_NEAR(S.PixelConstants[7][0], 8.f * 0.5f, 1e-5f);
		EXPECT_NEAR(S.PixelConstants[7][2], 8.f * 1.f, 1e-5f);
		EXPECT_NEAR(S.PixelConstants[15][3], 0.0001f, 1e-9f);
		EXPECT_FLOAT_EQ(S.PixelConstants[15][0], 0.f) << "no ambient";
		// The unshadowed projected light: its place, and the mask row of c123 (twice the level).
		EXPECT_FLOAT_EQ(S.VertexConstants[C.Projected][2], 250.f);
		EXPECT_FLOAT_EQ(S.VertexConstants[123][3], 2.f * 51.f / 255.f);
		if (C.Level == 4)
		{
			EXPECT_EQ(S.PixelBools[7], 1);
			EXPECT_EQ(S.PixelBools[13], 0) << "no fog";
		}
		End(RI);
	}
}

// The lighting layer takes the parallax step where the glass has a height and the device lets it:
// the switch reaches every pass of the layer.
TEST_F(GlassMaterialPassTest, TheLightingLayerStepsByTheGlasssHeight)
{
	const struct { const char* Name; INT Format; UBOOL Own; BYTE Scale; UBOOL Allowed; UBOOL Switch; } Cases[] = {
		{ "a static mesh's height", 1, 1, 64, 1, 1 },
		{ "a character's height", 2, 1, 64, 1, 1 },
		{ "the device's switch off", 1, 1, 64, 0, 0 },
		{ "no height to step by", 1, 1, 0, 1, 0 },
		{ "no height map", 1, 0, 64, 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenAtShaderModel(3));
		Device->UseParallaxMapping = static_cast<BYTE>(C.Allowed);
		FPrimitiveLightInfo LightInfo;
		LightInfo.SecondPointLights.push_back(Light(1, FVector(10.f, 20.f, 30.f)));
		INT Draws = 0;
		size_t Before = 0;
		FD3DRenderInterface* RI = DrawShinyGlass(C.Format, LightInfo, Draws, Before, 0, C.Own ? MakeTexture() : nullptr, C.Scale);
		ASSERT_GE(Draws, 2);
		for (size_t d = Before + 1; d < Observer().Draws().size(); ++d)
			EXPECT_EQ(Observer().Draws()[d].State.PixelBools[15] != 0, C.Switch != 0) << "draw " << d - Before;
		End(RI);
	}
}

// A character's glass takes its highlights per vertex in one lighting-layer pass over the base layer:
// glass's switch and the highlight switch on, no diffuse lights, the first four highlight lights in
// their per-vertex slots (a light without a highlight skipped) with their specular colours at the
// light's own value and the falloff 2m - m^2/2 of m = 100 / radius; without a highlight light there is
// no such pass.
TEST_F(GlassMaterialPassTest, ACharactersGlassAddsItsHighlightLightsPerVertex)
{
	const struct { const char* Name; INT Model; INT Level; UBOOL Highlight; INT Draws; } Cases[] = {
		{ "shader model 3", 3, 4, 1, 2 },
		{ "ps_2_0", 2, 2, 1, 2 },
		{ "no highlight light", 3, 4, 0, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenAtShaderModel(C.Model));
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		FPrimitiveLightInfo LightInfo;
		LightInfo.SecondPointLights.push_back(Light(0, FVector(0.f, 0.f, 30.f), 300.f));
		LightInfo.SecondPointLights.push_back(Light(C.Highlight, FVector(10.f, 20.f, 30.f), 300.f));
		LightInfo.SecondPointLights.push_back(Light(C.Highlight, FVector(-5.f, 0.f, 40.f), 200.f));
		INT Draws = 0;
		size_t Before = 0;
		FD3DRenderInterface* RI = DrawShinyGlass(2, LightInfo, Draws, Before);
		ASSERT_EQ(Draws, C.Draws);
		if (!C.Highlight)
		{
			End(RI);
			continue;
		}
		const DeviceState& S = Observer().Draws()[Before + 1].State;
		EXPECT_EQ(S.VertexShader, Observer().IdOf(C.Level == 4 ? Device->Programs.VertexC(5, 2) : Device->Programs.VertexB(5, 2)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.VertexBools[7], 1);
		EXPECT_EQ(S.VertexBools[2], 1);
		EXPECT_EQ(S.VertexBools[0], 0) << "no diffuse lights";
		const FLOAT Places[2][3] = { { 10.f, 20.f, 30.f }, { -5.f, 0.f, 40.f } };
		const FLOAT Radii[2] = { 300.f, 200.f };
		for (INT k = 0; k < 2; ++k)
		{
			for (INT a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(S.VertexConstants[126 + k][a], Places[k][a]);
			EXPECT_NEAR(S.VertexConstants[130 + k][0], 0.5f, 1e-6f);
			EXPECT_NEAR(S.VertexConstants[130 + k][1], 0.25f, 1e-6f);
			EXPECT_NEAR(S.VertexConstants[130 + k][2], 1.f, 1e-6f);
			const FLOAT m = 100.f / Radii[k];
			EXPECT_NEAR(S.VertexConstants[130 + k][3], 2.f * m - m * m / 2.f, 1e-5f);
		}
		EXPECT_FLOAT_EQ(S.VertexConstants[132][0], 0.f) << "two highlight lights";
		EXPECT_NEAR(S.PixelConstants[15][3], 0.0001f, 1e-9f);
		EXPECT_FLOAT_EQ(S.PixelConstants[15][0], 0.f) << "no ambient";
		EXPECT_FLOAT_EQ(S.VertexConstants[123][3], 2.f * 51.f / 255.f);
		if (C.Level == 4)
		{
			EXPECT_EQ(S.PixelBools[7], 1);
			EXPECT_EQ(S.PixelBools[0], 0);
		}
		End(RI);
	}
}

// A character's glass takes the highlights of its projected highlight lights too, in the slots the basic
// pass gives a character's projected lights: on shader model 3 the first beside the point highlights
// (the last slot) and the next in a pass of its own; on ps_2_0 none beside them, both in the next pass.
// Each brings its place, its highlight colour at 8/255 of full (glass's specular brightness) and its
// switches; an alpha-shadowed one never reaches the layer.
TEST_F(GlassMaterialPassTest, ACharactersGlassAddsTheHighlightsOfItsProjectedLights)
{
	struct FSlot
	{
		INT Pass, Place, Colour, Switch;
	};
	const struct { const char* Name; INT Model; INT Level; UBOOL PointHighlight; INT Draws; FSlot Thrown[2]; } Cases[] = {
		{ "shader model 3", 3, 4, 1, 3, { { 1, 113, 13, 6 }, { 2, 103, 9, 4 } } },
		{ "ps_2_0", 2, 2, 1, 3, { { 2, 103, 9, 4 }, { 2, 108, 11, 5 } } },
		{ "shader model 3, projected highlights alone", 3, 4, 0, 2, { { 1, 103, 9, 4 }, { 1, 108, 11, 5 } } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenAtShaderModel(C.Model));
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		FPrimitiveLightInfo LightInfo;
		if (C.PointHighlight) LightInfo.SecondPointLights.push_back(Light(1, FVector(10.f, 20.f, 30.f)));
		FSceneLight* Shadowed = Light(1, FVector(0.f, 0.f, 200.f));
		Shadowed->RecordFlags |= SLF_ShadowFading;
		Shadowed->Actor->ShadowValue = 0.f;
		const FLOAT Heights[2] = { 250.f, 270.f };
		LightInfo.SecondProjectedLights = { Shadowed, Light(1, FVector(0.f, 0.f, Heights[0])), Light(1, FVector(0.f, 0.f, Heights[1])) };
		INT Draws = 0;
		size_t Before = 0;
		FD3DRenderInterface* RI = DrawShinyGlass(2, LightInfo, Draws, Before);
		ASSERT_EQ(Draws, C.Draws);
		ASSERT_EQ(Observer().Draws().size(), Before + static_cast<size_t>(C.Draws));
		const DeviceState& First = Observer().Draws()[Before + 1].State;
		EXPECT_EQ(First.VertexBools[2], C.PointHighlight ? 1 : 0) << "the point highlights in the first pass";
		for (INT t = 0; t < 2; ++t)
		{
			SCOPED_TRACE(t);
			const FSlot& Slot = C.Thrown[t];
			const DeviceState& S = Observer().Draws()[Before + static_cast<size_t>(Slot.Pass)].State;
			EXPECT_EQ(S.VertexBools[7], 1);
			EXPECT_EQ(S.VertexBools[Slot.Switch], 1);
			EXPECT_EQ(S.VertexBools[0], 0) << "no diffuse lights";
			EXPECT_FLOAT_EQ(S.VertexConstants[Slot.Place][2], Heights[t]);
			EXPECT_NEAR(S.PixelConstants[Slot.Colour][0], 8.f * 0.5f, 1e-5f);
			EXPECT_NEAR(S.PixelConstants[Slot.Colour][1], 8.f * 0.25f, 1e-5f);
			EXPECT_NEAR(S.PixelConstants[Slot.Colour][2], 8.f * 1.f, 1e-5f);
			if (C.Level == 4)
			{
				EXPECT_EQ(S.PixelBools[7], 1);
				EXPECT_EQ(S.PixelBools[Slot.Switch], 1);
				EXPECT_EQ(S.PixelBools[Slot.Switch + 5], 1) << "its highlight";
			}
		}
		if (C.Draws == 3)
		{
			const DeviceState& Second = Observer().Draws()[Before + 2].State;
			EXPECT_EQ(Second.VertexBools[2], 0) << "the point highlights drawn once";
		}
		End(RI);
	}
}

// Glass on a coloured static mesh whose callback sets its second flag draws its lighting layer through
// the plain static mesh's vertex rows, at every shader level from 2; without the flag through its own.
TEST_F(GlassMaterialPassTest, AColouredStaticMeshWithItsSecondFlagTakesThePlainMeshsRowsInTheLightingLayer)
{
	const struct { const char* Name; INT Model; INT Level; BYTE FlagB; INT Row; } Cases[] = {
		{ "shader model 3", 3, 4, 0, VSC_StaticMeshColoredLit },
		{ "shader model 3, the second flag", 3, 4, 1, VSC_StaticMeshLit },
		{ "ps_2_0", 2, 2, 0, VSB_StaticMeshColoredLit },
		{ "ps_2_0, the second flag", 2, 2, 1, VSB_StaticMeshLit },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(OpenAtShaderModel(C.Model));
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		FPrimitiveLightInfo LightInfo;
		LightInfo.SecondPointLights.push_back(Light(1, FVector(10.f, 20.f, 30.f)));
		INT Draws = 0;
		size_t Before = 0;
		FD3DRenderInterface* RI = DrawShinyGlass(3, LightInfo, Draws, Before, C.FlagB);
		ASSERT_EQ(Draws, 2);
		ASSERT_EQ(Observer().Draws().size(), Before + 2) << "both draws reach the device";
		const DeviceState& Base = Observer().Draws()[Before].State;
		EXPECT_EQ(Base.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_DynamicLights, 3)));
		const DeviceState& S = Observer().Draws()[Before + 1].State;
		IDirect3DVertexShader9* Expected = C.Level == 4 ? Device->Programs.VertexC(C.Row, 3) : Device->Programs.VertexB(C.Row, 3);
		EXPECT_NE(Expected, nullptr);
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Expected));
		EXPECT_EQ(S.VertexBools[7], 1);
		EXPECT_FLOAT_EQ(S.VertexConstants[102][0], 10.f);
		End(RI);
	}
}

// At shader level 1 a character's glass lays its mask through the skinned mask program (the alternative
// row with the callback's second flag), draws its base layer through the skinned lights program, then
// adds the highlight of its projected light and those of its point lights four a draw, weighed by the
// mask in the destination alpha.
TEST_F(GlassMaterialPassTest, ACharactersGlassAtShaderLevelOneAddsItsHighlightsOverItsMask)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel1();
	ASSERT_TRUE(Open(32, 32));
	ASSERT_EQ(Device->ShaderLevel, 1);
	PlaceSharedTextures({ { 1, MakeTexture() } });
	for (const BYTE FlagB : { 0, 1 })
	{
		SCOPED_TRACE(FlagB ? "the second flag" : "no second flag");
		FPrimitiveLightInfo LightInfo;
		FSceneLight* Shiny = Light(1, FVector(10.f, 20.f, 30.f), 200.f);
		LightInfo.ListC.push_back(Shiny);
		LightInfo.SecondPointLights.push_back(Shiny);
		LightInfo.SecondProjectedLights.push_back(Light(1, FVector(0.f, 0.f, 250.f)));
		INT Draws = 0;
		size_t Before = 0;
		FD3DRenderInterface* RI = DrawShinyGlass(2, LightInfo, Draws, Before, FlagB);
		ASSERT_EQ(Draws, 4);
		ASSERT_EQ(Observer().Draws().size(), Before + 4);
		const struct { INT Row; INT Pixel; } Expected[] = {
			{ FlagB ? VSA_GlassMaskAlternative : VSA_GlassMask, PSA_GlassMask },
			{ VSA_DynamicLights, PSA_LitTranslucent },
			{ VSA_ProjectedSpecularCharacter, PSA_ProjectedSpecularCharacter },
			{ VSA_PointSpecularCharacter, PSA_PointSpecularBatched },
		};
		for (INT d = 0; d < 4; ++d)
		{
			SCOPED_TRACE(d);
			const DeviceState& S = Observer().Draws()[Before + static_cast<size_t>(d)].State;
			EXPECT_NE(S.VertexShader, 0u);
			EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(Expected[d].Row, 2)));
			EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(Expected[d].Pixel)));
		}
		const DeviceState& Mask = Observer().Draws()[Before].State;
		EXPECT_EQ(Mask.RenderStates[D3DRS_COLORWRITEENABLE], 8u);
		EXPECT_FLOAT_EQ(Mask.VertexConstants[20][3], 51.f / 255.f);
		const DeviceState& Thrown = Observer().Draws()[Before + 2].State;
		EXPECT_EQ(Thrown.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTALPHA));
		EXPECT_FLOAT_EQ(Thrown.VertexConstants[20][2], 250.f);
		const DeviceState& Lit = Observer().Draws()[Before + 3].State;
		EXPECT_EQ(Lit.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTALPHA));
		EXPECT_EQ(Lit.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_FLOAT_EQ(Lit.VertexConstants[20][0], 10.f);
		EXPECT_FLOAT_EQ(Lit.VertexConstants[24][0], 0.5f) << "the light's own highlight colour";
		EXPECT_FLOAT_EQ(Lit.VertexConstants[24][2], 1.f);
		End(RI);
	}
}
