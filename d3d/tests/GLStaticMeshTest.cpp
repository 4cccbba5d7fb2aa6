// A crate drawn by the static mesh draw of its actor's render record on the
// OpenGL device under Mesa: its textured faces through a camera, compared
// with a reference picture; a constant-colour crate and a textured
// basic-material crate lit by two point lights and their zone's ambient at
// shader levels 1 to 4; a crate reflecting a cube map; a half-transparent
// glass crate; a lit crate in the distance fog; a lit crate stepped by its
// height map; and a crate whose mesh is
// streamed out leaving only the clear colour.
#include "D3DDeviceFixture.h"

#include "d3d/D3DPassRules.h"

#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshBox.h"
#include "engine/Render/Texture.h"

#include "PngImage.h"

#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace d3d9;
using d3dtest::GLDeviceTest;

namespace
{
	// How bright a pixel is: its red, green and blue added.
	INT ChannelSum(DWORD P) { return static_cast<INT>((P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF)); }

	constexpr INT W = 64, H = 64;
	constexpr DWORD ClearRgb = 0x000040u;

	// A white light above and in front of the crate.
	struct FWhiteLight
	{
		FLightParams Params;
		FSceneLight Light{ nullptr, Params, 1.f };
		FWhiteLight()
		{
			Light.Location = FVector(-90.f, 10.f, 90.f);
			Light.Radius = 400.f;
			Light.Colour = FPlane(1.f, 1.f, 1.f, 1.f);
		}
	};

	class GLStaticMeshTest : public GLDeviceTest
	{
	protected:
		// A box of half size S, every face textured corner to corner.
		static UStaticMesh* Crate(FLOAT S, UMaterial* Material)
		{
			UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
			TArray<FStaticMeshTriangle> Tris;
			appAddStaticMeshBox(Tris, S, &Material, 1);
			Mesh->Rebuild(Tris);
			return Mesh;
		}

		// One frame: clear, camera, the crate actor's record drawn with these lights in this zone (in the
		// translucent pass when Translucent), pixels read back.
		std::vector<DWORD> DrawCrate(UStaticMesh* Mesh, const FSceneLightList* Lights = nullptr, ALevelInfo* Zone = nullptr, UBOOL Translucent = 0)
		{
			APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
			Player->RenderMode = 5;
			Player->RenderFlags = PlayerRenderFlags;
			Player->LevelInfo = Zone;
			Viewport->Actor = Player;
			AActor* Actor = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
			Actor->Region.Zone = Zone;
			Actor->StaticMesh = Mesh;
			Actor->DrawType = ADT_StaticMesh;
			Actor->Rotation = FRotator(-2500, 6000, 0);
			// The lights reach the crate with their near and far volumes alike.
			FShadowLightLists Reaching;
			Reaching.PointNear = Reaching.PointFar = Lights;
			const std::vector<DWORD> Pixels = DrawRecordFrame(Actor, W, H, Reaching, [&](FRenderInterface* RI)
			{
				if (Translucent) RI->DrawPass = 2;
				RI->RainRampStart = RainRamp[0];
				RI->RainRampEnd = RainRamp[1];
				if (FogEnd > 0.f) RI->SetFogState(1, FogStart, FogEnd, FogAmount, FogColour, 0);
				if (Stencil) RI->SetStencilMode(Stencil);
			});
			Viewport->Actor = nullptr;
			Player->LevelInfo = nullptr;
			return Pixels;
		}

		// The frame, made opaque, against the reference picture Name.
		static void ExpectReference(const std::vector<DWORD>& Pixels, const std::string& Name)
		{
			std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
			for (uint32_t& P : Picture) P |= 0xFF000000u;
			const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, Name, W, H, Picture);
			EXPECT_TRUE(Mismatch.empty()) << Mismatch;
		}
		// The device again on an adapter with the longer programs (Extended pixel-shader slots) or on a
		// shader-model-2 one with Slots.
		enum { Extended = 512, Short = 96 };
		bool Reopen(INT Slots)
		{
			UseAdapter(Slots == Extended ? AdapterProfile::ShaderModel3() : AdapterProfile::ShaderModel2(Slots));
			if (!OpenToDraw(W, H)) return false;
			return true;
		}
		// The lit pass's shader levels 4, 3 (shader model 2 with the longer programs) and 2 (held to the
		// short ones), and the device at one of them, reopened when its adapter is not the one open.
		struct FLitLevel
		{
			INT Model, Level, Slots;
		};
		static constexpr FLitLevel LitLevels[3] = { { 3, 4, Extended }, { 2, 3, Extended }, { 2, 2, Short } };
		void OpenLitLevel(const FLitLevel& V, INT& OpenSlots)
		{
			if (V.Slots != OpenSlots) { ASSERT_TRUE(Reopen(OpenSlots = V.Slots)); }
			Device->SetShaderLevel(V.Model);
			ASSERT_EQ(Device->ShaderLevel, V.Level == 3 ? 2 : V.Level);
		}
		// The distance fog the frames draw in: none while FogEnd is 0.
		FLOAT FogStart = 0.f, FogEnd = 0.f;
		BYTE FogAmount = 255;
		FColor FogColour = FColor(200, 200, 220);
		// The stencil mode the frames draw in.
		INT Stencil = 0;
		// The viewing player's render flags.
		DWORD PlayerRenderFlags = 0;
		// The device opened at shader level 1, and a basic material of the quadrant picture at a diffuse brightness.
		bool OpenAtLevelOne() { return OpenAtShaderLevel(W, H, 1, 1); }
		static UGHX_basic_material* QuadrantMaterial(BYTE DiffuseBrightness)
		{
			UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
			Basic->Base = QuadrantTexture();
			Basic->DiffuseBrightness = DiffuseBrightness;
			return Basic;
		}
		// The rain's height ramp the frames draw with: none at first.
		FLOAT RainRamp[2] = { 0.f, 0.f };
		static DWORD Rgb(const std::vector<DWORD>& Pixels, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; }
		// A frame for a primitive placed in the world as it is: cleared, seen through the camera; none
		// when the device gives no render interface.
		FD3DRenderInterface* BeginWorldFrame()
		{
			FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
			EXPECT_NE(RI, nullptr);
			if (!RI) return nullptr;
			RI->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
			RI->SetTransform(TT_View, View(), 1.f, 1.f);
			RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
			return RI;
		}
		// Its end, and its pixels read back.
		std::vector<DWORD> EndWorldFrame(FRenderInterface* RI)
		{
			std::vector<DWORD> Pixels(W * H, 0);
			Device->Unlock(RI);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}
		// One frame of the two static-mesh triangles of Quad drawn by the basic pass with Material, lit by
		// Lights and seen by a player in Level, in the fog of FogStart to FogEnd when it ends past its start.
		std::vector<DWORD> DrawLitQuad(FDeviceVertexStream* Quad, UMaterial* Material, FPrimitiveLightInfo& Lights, ALevelInfo* Level)
		{
			APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
			Player->LevelInfo = Level;
			Viewport->Actor = Player;
			FRenderInterface* RI = BeginWorldFrame();
			if (!RI) return std::vector<DWORD>(W * H, 0);
			if (FogEnd > FogStart) RI->SetFogState(1, FogStart, FogEnd, FogAmount, FogColour, 0);
			const INT First = RI->SetDynamicStream(Quad, nullptr, 0);
			FDrawPrimitiveCallback Callback(PT_TriangleList, First, 2);
			Callback.PassKind = 1;
			Callback.PassData = &Lights;
			Callback.CullMode = 0;
			RI->RenderBasicMaterial(Material, &Callback);
			const std::vector<DWORD> Pixels = EndWorldFrame(RI);
			Viewport->Actor = nullptr;
			return Pixels;
		}
		// What a second frame added over the crate of a first: no channel of a covered pixel darker;
		// how many pixels the crate covers and how many grew brighter by more than Margin in all.
		struct FAdded
		{
			INT Covered = 0, Brighter = 0;
		};
		static FAdded ExpectOnlyAdded(const std::vector<DWORD>& Base, const std::vector<DWORD>& Over, INT Margin)
		{
			FAdded Out;
			for (size_t i = 0; i < Base.size(); ++i)
			{
				const DWORD B = Base[i] & 0x00FFFFFFu, O = Over[i] & 0x00FFFFFFu;
				if (B == ClearRgb) continue;
				++Out.Covered;
				for (INT Shift = 0; Shift < 24; Shift += 8) EXPECT_GE((O >> Shift) & 0xFF, (B >> Shift) & 0xFF) << "pixel " << i;
				Out.Brighter += ChannelSum(O) > ChannelSum(B) + Margin;
			}
			return Out;
		}
		struct FHighlightLevel
		{
			INT Model, Level, Slots;
			const char* Reference;
		};
		// The mesh under a white light, without and then with its highlight, at each level: the
		// highlight only adds, and it is a bright patch, not a wash over the crate (below shader level 2
		// a fainter one, by more than 2 rather than 6). Each frame with it against its reference.
		void ExpectHighlightAdded(UStaticMesh* Mesh, ALevelInfo* Level, UBOOL Translucent, std::initializer_list<FHighlightLevel> Levels)
		{
			ALight* Actor = static_cast<ALight*>(UObject::ConstructObject(ALight::StaticClass(), GTransientPackage));
			Actor->SpecularRadius = 400.f;
			FWhiteLight White;
			White.Light.Actor = Actor;
			White.Light.SecondColour = FPlane(1.f, 1.f, 1.f, 1.f);
			const FSceneLightList Lights = { &White.Light };
			INT OpenSlots = Extended;
			for (const FHighlightLevel& L : Levels)
			{
				SCOPED_TRACE(::testing::Message() << "shader level " << L.Level);
				if (L.Slots != OpenSlots) { ASSERT_TRUE(Reopen(OpenSlots = L.Slots)); }
				Device->SetShaderLevel(L.Model);
				ASSERT_EQ(Device->ShaderLevel, L.Level == 3 ? 2 : L.Level);
				Actor->LightTermFlags = 0;
				const std::vector<DWORD> Dull = DrawCrate(Mesh, &Lights, Level, Translucent);
				Actor->LightTermFlags = ALight::LTF_Specular;
				const std::vector<DWORD> Shiny = DrawCrate(Mesh, &Lights, Level, Translucent);
				EXPECT_EQ(ClearRgb, Rgb(Shiny, 1, 1)) << "clear colour in the corner";
				const FAdded Added = ExpectOnlyAdded(Dull, Shiny, L.Level > 1 ? 6 : 2);
				EXPECT_GT(Added.Covered, W * H / 8);
				EXPECT_GT(Added.Brighter, 20);
				EXPECT_LT(Added.Brighter, Added.Covered * 3 / 4);
				if (L.Level > 1 && !Translucent) { EXPECT_GT(ExpectOnlyAdded(Dull, Shiny, 60).Brighter, 5); }
				ExpectReference(Shiny, L.Reference);
			}
		}
	};
}

TEST_F(GLStaticMeshTest, ACrateMatchesItsReferencePicture)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	UStaticMesh* Mesh = Crate(40.f, QuadrantTexture());
	const std::vector<DWORD> Pixels = DrawCrate(Mesh);

	EXPECT_EQ(ClearRgb, Rgb(Pixels, 1, 1)) << "clear colour in the corner";
	EXPECT_NE(ClearRgb, Rgb(Pixels, W / 2, H / 2)) << "the crate in the middle";
	INT Covered = 0;
	for (DWORD P : Pixels) Covered += (P & 0x00FFFFFFu) != ClearRgb;
	// A box of 80 units at 120 with a 90 degree view covers a good part of the picture, not all of it.
	EXPECT_GT(Covered, W * H / 8);
	EXPECT_LT(Covered, W * H * 7 / 8);

	ExpectReference(Pixels, "static-mesh-crate");
}

TEST_F(GLStaticMeshTest, AStreamedOutCrateLeavesOnlyTheClearColour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	UStaticMesh* Mesh = Crate(40.f, QuadrantTexture());
	Mesh->Resident = 0;
	const std::vector<DWORD> Pixels = DrawCrate(Mesh);
	for (INT i = 0; i < W * H; ++i) ASSERT_EQ(ClearRgb, Pixels[static_cast<size_t>(i)] & 0x00FFFFFFu) << i;
}

// Shader model 2 draws through a permutation of the static meshes' family what shader model 3
// draws through its switches: the same picture.
TEST_F(GLStaticMeshTest, LitCratesMatchTheirReferencePicturesAtShaderLevelsOneToFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	// The level: a white default texture and a dim blue ambient.
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientHue = 170;
	Level->AmbientSaturation = 128;
	Level->AmbientBrightness = 48;
	// A constant colour, and the game's basic material with a texture of its own.
	UConstantColor* Paint = static_cast<UConstantColor*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
	Paint->Color = FColor(200, 150, 90);
	UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Basic->Base = QuadrantTexture();
	Basic->DiffuseBrightness = 64;

	// A warm light above and in front of the crate, a weaker white one to its left.
	FLightParams Params;
	FSceneLight Warm(nullptr, Params, 1.f), Side(nullptr, Params, 1.f);
	Warm.Location = FVector(-90.f, 10.f, 90.f);
	Warm.Radius = 400.f;
	Warm.Colour = FPlane(1.f, 0.8f, 0.5f, 1.f);
	Side.Location = FVector(0.f, -120.f, 0.f);
	Side.Radius = 200.f;
	Side.Colour = FPlane(0.5f, 0.5f, 0.5f, 1.f);
	const FSceneLightList Lights = { &Warm, &Side };
	// Shader level 1 adds the lights and then multiplies the texture in at twice its value: a picture of its own.
	// Shader model 2 draws on an adapter with the longer programs (level 3: four lights a pass whatever the
	// budget) and on one held to 64 instructions (level 2): the two lights share a pass on both.
	const struct { INT Model; INT Level; INT Slots; const char* Reference; UMaterial* Material; } Levels[] = {
		{ 3, 4, Extended, "static-mesh-lit-crate", Paint }, { 2, 3, Extended, "static-mesh-lit-crate", Paint },
		{ 2, 2, Short, "static-mesh-lit-crate", Paint }, { 1, 1, Extended, "static-mesh-lit-crate-level-one", Paint },
		{ 3, 4, Extended, "static-mesh-lit-textured-crate", Basic }, { 2, 3, Extended, "static-mesh-lit-textured-crate", Basic },
		{ 2, 2, Short, "static-mesh-lit-textured-crate", Basic }, { 1, 1, Extended, "static-mesh-lit-textured-crate-level-one", Basic } };
	INT OpenSlots = Extended;
	for (const auto& L : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << L.Level << ", " << L.Reference);
		if (L.Slots != OpenSlots) { ASSERT_TRUE(Reopen(OpenSlots = L.Slots)); }
		Device->SetShaderLevel(L.Model);
		// Level 3 is shader model 2 on an adapter with the extended pixel programs.
		ASSERT_EQ(Device->ShaderLevel, L.Level == 3 ? 2 : L.Level);
		ASSERT_EQ(Device->SupportsPS2x, L.Slots == Extended);
		UStaticMesh* Mesh = Crate(40.f, L.Material);
		const std::vector<DWORD> Lit = DrawCrate(Mesh, &Lights, Level);
		const FSceneLightList None;
		const std::vector<DWORD> Ambient = DrawCrate(Mesh, &None, Level);

		EXPECT_EQ(ClearRgb, Rgb(Lit, 1, 1)) << "clear colour in the corner";
		// Every covered pixel is brighter with the lights than with the ambient alone, and never black.
		INT Covered = 0, Brighter = 0;
		for (size_t i = 0; i < Lit.size(); ++i)
		{
			if ((Ambient[i] & 0x00FFFFFFu) == ClearRgb) continue;
			++Covered;
			const DWORD L = Lit[i], A = Ambient[i];
			EXPECT_NE(A & 0x00FFFFFFu, 0u) << "the ambient alone leaves the crate unlit at " << i;
			const INT SumL = ChannelSum(L);
			const INT SumA = ChannelSum(A);
			Brighter += SumL > SumA;
		}
		EXPECT_GT(Covered, W * H / 8);
		EXPECT_GT(Brighter, Covered / 2);

		ExpectReference(Lit, L.Reference);
	}
}

// A half-transparent glass crate lit by a light: the clear colour shows through
// every face, and the lit faces are brighter than with the ambient alone.
TEST_F(GLStaticMeshTest, AGlassCrateLitByALightMatchesItsReferencePictures)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientHue = 0;
	Level->AmbientSaturation = 0;
	Level->AmbientBrightness = 64;
	UGHX_glass_material* Glass = static_cast<UGHX_glass_material*>(UObject::ConstructObject(UGHX_glass_material::StaticClass(), GTransientPackage));
	Glass->Base = QuadrantTexture();
	Glass->Alpha = 128;
	Glass->GlassFlags = GLASS_ZWrite;
	Glass->Environment = ColourCube();
	Glass->EnvironmentSaturation = 255;
	Glass->SpecularLevel = 128;
	UStaticMesh* Mesh = Crate(40.f, Glass);
	FWhiteLight White;
	const FSceneLightList Lights = { &White.Light };
	// Plain glass, then glass reflecting the six-colour cube map over its base layer on shader model 3
	// and at shader level 1 (weighed by the mask it lays in the destination alpha).
	// Shader levels 2 and 3 reflect through the environment's shader families.
	const struct { INT Model; INT Level; BYTE Brightness; const char* Reference; } Cases[] = { { 3, 4, 0, "static-mesh-glass-crate" },
		{ 3, 4, 160, "static-mesh-reflecting-glass-crate" }, { 2, 3, 160, "static-mesh-reflecting-glass-crate" },
		{ 1, 1, 160, "static-mesh-reflecting-glass-crate-level-one" } };
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Reference);
		Device->SetShaderLevel(C.Model);
		ASSERT_EQ(Device->ShaderLevel, C.Level == 3 ? 2 : C.Level);
		Glass->EnvironmentBrightness = C.Brightness;
		const std::vector<DWORD> Lit = DrawCrate(Mesh, &Lights, Level, 1);
		const FSceneLightList None;
		Glass->EnvironmentBrightness = 0;
		const std::vector<DWORD> Ambient = DrawCrate(Mesh, &None, Level, 1);
		// The reflection only adds to the lit glass, on most of the crate.
		const std::vector<DWORD> Unreflected = DrawCrate(Mesh, &Lights, Level, 1);
		INT Reflected = 0;
		for (size_t i = 0; i < Lit.size(); ++i)
		{
			for (INT Shift = 0; Shift < 24; Shift += 8) EXPECT_GE((Lit[i] >> Shift) & 0xFF, (Unreflected[i] >> Shift) & 0xFF) << "pixel " << i;
			Reflected += (Lit[i] & 0x00FFFFFFu) != (Unreflected[i] & 0x00FFFFFFu);
		}
		if (C.Brightness) EXPECT_GT(Reflected, W * H / 8);
		else EXPECT_EQ(Reflected, 0);

		EXPECT_EQ(ClearRgb, Rgb(Lit, 1, 1)) << "clear colour in the corner";
		INT Covered = 0, Brighter = 0;
		for (size_t i = 0; i < Lit.size(); ++i)
		{
			const DWORD L = Lit[i] & 0x00FFFFFFu;
			if (L == ClearRgb) continue;
			++Covered;
			// Half of the clear colour's blue survives the blend.
			EXPECT_GE(static_cast<INT>(L & 0xFF), 31) << "the clear colour does not show through at " << i;
			const DWORD A = Ambient[i];
			const INT SumL = ChannelSum(L);
			const INT SumA = ChannelSum(A);
			Brighter += SumL > SumA;
		}
		EXPECT_GT(Covered, W * H / 8);
		EXPECT_GT(Brighter, Covered / 4);
		ExpectReference(Lit, C.Reference);
	}
}

// A basic-material crate lit by a light and reflecting a cube map of six colours on shader models 3
// and 2 and on shader level 1: each face shows the colour its reflections reach, added over the lit
// texture; in the rain the rain's share of the reflection, rising with the height over the crate,
// is drawn through a rain normal of tilted streaks.
TEST_F(GLStaticMeshTest, AReflectingCrateDryAndInTheRainMatchesItsReferencePictures)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientBrightness = 32;
	UTexture* Streaks = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
	Streaks->Format = TEXFMT_RGBA8;
	Streaks->Init(16, 16);
	TArray<BYTE>& Bytes = Streaks->Mips(0).Data.Bytes;
	for (INT p = 0; p < 256; ++p)
	{
		// Normals tilted one way and the other in stripes four texels wide (blue, green, red, alpha).
		const BYTE Tilt = (p % 16) / 4 % 2 ? 200 : 56;
		Bytes(4 * p + 0) = 210;
		Bytes(4 * p + 1) = 128;
		Bytes(4 * p + 2) = Tilt;
		Bytes(4 * p + 3) = 255;
	}
	UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Basic->Base = QuadrantTexture();
	Basic->DiffuseBrightness = 48;
	Basic->Environment = ColourCube();
	Basic->SpecularMaskLevel = 96;
	Basic->RainNormal = Streaks;
	Basic->RainScale = 10.f;
	FWhiteLight White;
	const FSceneLightList Lights = { &White.Light };
	UStaticMesh* Mesh = Crate(40.f, Basic);
	RainRamp[0] = -40.f;
	RainRamp[1] = 40.f;
	// Shader level 1 weighs the reflection by the specular mask in the destination alpha: pictures of its own.
	// Shader levels 2 and 3 reflect through the environment's shader families, on an adapter held to
	// 64 instructions and on one with the longer programs.
	const struct { INT Model; INT Level; INT Slots; const char* Dry; const char* Wet; } Levels[] = {
		{ 3, 4, Extended, "static-mesh-reflecting-crate", "static-mesh-reflecting-crate-in-rain" },
		{ 2, 3, Extended, "static-mesh-reflecting-crate", "static-mesh-reflecting-crate-in-rain" },
		{ 1, 1, Extended, "static-mesh-reflecting-crate-level-one", "static-mesh-reflecting-crate-in-rain-level-one" },
		{ 2, 2, Short, "static-mesh-reflecting-crate", "static-mesh-reflecting-crate-in-rain" } };
	INT OpenSlots = Extended;
	for (const auto& L : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << L.Level);
		if (L.Slots != OpenSlots) { ASSERT_TRUE(Reopen(OpenSlots = L.Slots)); }
		Device->SetShaderLevel(L.Model);
		ASSERT_EQ(Device->ShaderLevel, L.Level == 3 ? 2 : L.Level);
		ASSERT_EQ(Device->SupportsPS2x, L.Slots == Extended);
		Basic->RainStrength = 0;
		Basic->EnvironmentBrightness = 0;
		const std::vector<DWORD> Plain = DrawCrate(Mesh, &Lights, Level);
		Basic->EnvironmentBrightness = 160;
		const std::vector<DWORD> Reflecting = DrawCrate(Mesh, &Lights, Level);
		Basic->RainStrength = 128;
		const std::vector<DWORD> Wet = DrawCrate(Mesh, &Lights, Level);

		EXPECT_EQ(ClearRgb, Rgb(Reflecting, 1, 1)) << "clear colour in the corner";
		// The reflection only adds: never darker in a channel, brighter on most of the crate; the rain
		// moves it on much of the crate.
		const FAdded Added = ExpectOnlyAdded(Plain, Reflecting, 0);
		const INT Covered = Added.Covered, Brighter = Added.Brighter;
		INT Changed = 0;
		for (size_t i = 0; i < Plain.size(); ++i)
			Changed += (Plain[i] & 0x00FFFFFFu) != ClearRgb && (Reflecting[i] & 0x00FFFFFFu) != (Wet[i] & 0x00FFFFFFu);
		EXPECT_GT(Covered, W * H / 8);
		EXPECT_GT(Brighter, Covered / 2);
		EXPECT_GT(Changed, Covered / 4);
		ExpectReference(Reflecting, L.Dry);
		ExpectReference(Wet, L.Wet);
	}
}

// A lit crate at shader level 1 in the distance fog: the fog overlay lays the fog colour over it,
// more of it the farther the surface lies between the fog's start and end.
TEST_F(GLStaticMeshTest, ALitCrateInTheFogAtShaderLevelOneMatchesItsReferencePicture)
{
	ASSERT_TRUE(OpenAtLevelOne());
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientBrightness = 48;
	UGHX_basic_material* Basic = QuadrantMaterial(64);
	FWhiteLight White;
	const FSceneLightList Lights = { &White.Light };
	UStaticMesh* Mesh = Crate(40.f, Basic);
	const std::vector<DWORD> Clear = DrawCrate(Mesh, &Lights, Level);
	// The fog begins before the crate's nearest corner and ends behind its farthest.
	FogStart = 60.f;
	FogEnd = 200.f;
	const std::vector<DWORD> Fogged = DrawCrate(Mesh, &Lights, Level);
	EXPECT_EQ(ClearRgb, Rgb(Fogged, 1, 1)) << "the fog lies on the crate alone";
	const DWORD Fog = (static_cast<DWORD>(FogColour.R) << 16) | (static_cast<DWORD>(FogColour.G) << 8) | FogColour.B;
	INT Covered = 0, Nearer = 0;
	for (size_t i = 0; i < Clear.size(); ++i)
	{
		const DWORD C = Clear[i] & 0x00FFFFFFu, F = Fogged[i] & 0x00FFFFFFu;
		if (C == ClearRgb) continue;
		++Covered;
		// Every channel moves towards the fog's, never past it.
		for (INT Shift = 0; Shift < 24; Shift += 8)
		{
			const INT Was = static_cast<INT>((C >> Shift) & 0xFF), Is = static_cast<INT>((F >> Shift) & 0xFF), To = static_cast<INT>((Fog >> Shift) & 0xFF);
			EXPECT_LE(std::abs(Is - To), std::abs(Was - To) + 2) << "pixel " << i;
		}
		Nearer += F != C;
	}
	EXPECT_GT(Covered, W * H / 8);
	EXPECT_GT(Nearer, Covered * 3 / 4);
	ExpectReference(Fogged, "static-mesh-lit-crate-in-fog-level-one");
}

// A shiny crate lit by a light whose actor gives a highlight, at shader levels 4, 3, 2 and 1: the
// static mesh's drawer hands the light on as a highlight light, and the highlight adds over the lit
// crate where the light's reflection about the faces reaches the eye (on shader level 1 weighed by
// the specular mask the base texture's pass leaves in the destination alpha).
TEST_F(GLStaticMeshTest, AShinyCrateShowsItsLightsHighlightAtShaderLevelsOneToFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientBrightness = 32;
	UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Basic->Base = QuadrantTexture();
	Basic->DiffuseBrightness = 48;
	Basic->SpecularMaskLevel = 255;
	Basic->MaskWeight = 255;
	Basic->SpecularBrightness = 96;
	Basic->SpecularExponentLevel = 24;
	ExpectHighlightAdded(Crate(40.f, Basic), Level, 0,
		{ { 3, 4, Extended, "static-mesh-shiny-crate" }, { 2, 3, Extended, "static-mesh-shiny-crate" }, { 2, 2, Short, "static-mesh-shiny-crate" },
			{ 1, 1, Extended, "static-mesh-shiny-crate-level-one" } });
}

// An alpha-tested crate in stencil mode 1 at shader levels 4 and 1: its depth is laid through its base
// texture's alpha first, and its lit passes draw only where that depth lies, so the quadrant of its
// texture without alpha shows what is behind it (here the clear colour) and the rest is lit whole.
TEST_F(GLStaticMeshTest, AnAlphaTestedCrateShowsThroughItsClearQuadrantAtShaderLevelsOneAndFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientBrightness = 48;
	UTexture* Holed = QuadrantTexture();
	TArray<BYTE>& Bytes = Holed->Mips(0).Data.Bytes;
	for (INT y = 0; y < 4; ++y)
		for (INT x = 0; x < 4; ++x) Bytes((y * 8 + x) * 4 + 3) = 0;
	UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Basic->Base = Holed;
	Basic->DiffuseBrightness = 64;
	FWhiteLight White;
	const FSceneLightList Lights = { &White.Light };
	UStaticMesh* Mesh = Crate(40.f, Basic);
	Stencil = 1;
	for (const auto& L : { std::pair<INT, const char*>(3, "static-mesh-alpha-tested-crate"), std::pair<INT, const char*>(1, "static-mesh-alpha-tested-crate-level-one") })
	{
		SCOPED_TRACE(L.second);
		Device->SetShaderLevel(L.first);
		Basic->AlphaRef = 0;
		const std::vector<DWORD> Whole = DrawCrate(Mesh, &Lights, Level);
		Basic->AlphaRef = 128;
		const std::vector<DWORD> Holes = DrawCrate(Mesh, &Lights, Level);
		// Every pixel is either the whole crate's or the clear colour; a good share is cleared.
		INT Cleared = 0, Covered = 0;
		for (size_t i = 0; i < Whole.size(); ++i)
		{
			const DWORD A = Whole[i] & 0x00FFFFFFu, B = Holes[i] & 0x00FFFFFFu;
			if (A == ClearRgb) continue;
			++Covered;
			if (B == ClearRgb)
				++Cleared;
			else
				EXPECT_EQ(A, B) << "pixel " << i;
		}
		EXPECT_GT(Cleared, Covered / 8);
		EXPECT_LT(Cleared, Covered / 2);
		ExpectReference(Holes, L.second);
	}
}

// At shader level 1 the per-pixel form lights a crate by its one light and the ambient in one pass,
// as the multi-pass form does in three: the two pictures agree within the rounding of the passes.
TEST_F(GLStaticMeshTest, ThePerPixelFormAtShaderLevelOneLightsACrateAsTheMultiPassFormDoes)
{
	ASSERT_TRUE(OpenAtLevelOne());
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientBrightness = 48;
	UGHX_basic_material* Basic = QuadrantMaterial(48);
	FWhiteLight White;
	const FSceneLightList Lights = { &White.Light };
	UStaticMesh* Mesh = Crate(40.f, Basic);
	const std::vector<DWORD> MultiPass = DrawCrate(Mesh, &Lights, Level);
	PlayerRenderFlags = APlayerController::PRF_PerPixelLighting;
	const std::vector<DWORD> PerPixel = DrawCrate(Mesh, &Lights, Level);
	INT Covered = 0;
	for (size_t i = 0; i < PerPixel.size(); ++i)
	{
		if ((MultiPass[i] & 0x00FFFFFFu) == ClearRgb) continue;
		++Covered;
		INT Most = 0;
		for (INT Shift = 0; Shift < 24; Shift += 8)
			Most = std::max(Most, std::abs(static_cast<INT>((PerPixel[i] >> Shift) & 0xFF) - static_cast<INT>((MultiPass[i] >> Shift) & 0xFF)));
		EXPECT_LE(Most, 4) << "pixel " << i;
	}
	EXPECT_GT(Covered, W * H / 8);
	ExpectReference(PerPixel, "static-mesh-lit-crate-per-pixel-level-one");
}

namespace
{
	// A static-mesh quad in the plane x = 0, 80 units a side, facing the camera (-X), its texture
	// coordinates in the format's 1/2048 units.
	struct FStaticQuadVertex
	{
		FLOAT X, Y, Z;
		SWORD U, V;
		DWORD Tangent, Binormal, Normal;
	};
	static_assert(sizeof(FStaticQuadVertex) == 28, "static-mesh vertices are 28 bytes");
	struct FStaticQuadStream : FDeviceVertexStream
	{
		FStaticQuadVertex Vertices[6];
		FStaticQuadStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream))
		{
			const FStaticQuadVertex Corner[4] = { { 0.f, -40.f, 40.f, 0, 0, 0, 0, 0 }, { 0.f, 40.f, 40.f, 2048, 0, 0, 0, 0 },
				{ 0.f, 40.f, -40.f, 2048, 2048, 0, 0, 0 }, { 0.f, -40.f, -40.f, 0, 2048, 0, 0, 0 } };
			const INT Order[6] = { 0, 1, 2, 0, 2, 3 };
			for (INT i = 0; i < 6; ++i)
			{
				Vertices[i] = Corner[Order[i]];
				// Packed unit vectors, a byte per axis with 128 the middle: the normal -X.
				Vertices[i].Tangent = 0xFF80FF80u;
				Vertices[i].Binormal = 0xFF808000u;
				Vertices[i].Normal = 0xFF008080u;
			}
		}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FStaticQuadVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FStaticQuadVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};
}

// At shader levels 2 to 4 a projected light throws its picture onto a static mesh inside the lit pass:
// the quadrant picture over a white quad, through the light's projection, faded a quarter along its
// way. Every level shows the same.
TEST_F(GLStaticMeshTest, AProjectedLightThrowsItsPictureInTheLitPassAtShaderLevelsTwoToFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Basic->DiffuseBrightness = 128;
	ALight* Actor = static_cast<ALight*>(UObject::ConstructObject(ALight::StaticClass(), GTransientPackage));
	Actor->ProjectedTexture = QuadrantTexture();
	// A shadow value of 1: seen whole, the light is not alpha-shadowed.
	Actor->ShadowValue = 1.f;
	FWhiteLight White;
	FSceneLight& L = White.Light;
	L.Actor = Actor;
	L.Location = FVector(-100.f, 0.f, 0.f);
	L.Direction = FVector(1.f, 0.f, 0.f);
	L.Radius = 400.f;
	L.Colour = FPlane(1.f, 1.f, 1.f, 1.f);
	// The picture over the quad: u along y, v down z, across its 80 units.
	L.CombinedLightMatrix = FMatrix();
	L.CombinedLightMatrix.M[0][1] = 1.f / 80.f;
	L.CombinedLightMatrix.M[0][3] = 0.5f;
	L.CombinedLightMatrix.M[1][2] = -1.f / 80.f;
	L.CombinedLightMatrix.M[1][3] = 0.5f;
	L.CombinedLightMatrix.M[3][3] = 1.f;
	FStaticQuadStream Quad;
	// One frame of the quad lit by Lights.
	const auto DrawQuad = [&](FPrimitiveLightInfo& Lights) { return DrawLitQuad(&Quad, Basic, Lights, Level); };
	INT OpenSlots = Extended;
	for (const FLitLevel& V : LitLevels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << V.Level);
		ASSERT_NO_FATAL_FAILURE(OpenLitLevel(V, OpenSlots));
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		const std::vector<DWORD> Dark = DrawQuad(Lights);
		Lights.ProjectedLights.push_back(&L);
		const std::vector<DWORD> Lit = DrawQuad(Lights);
		EXPECT_EQ(ClearRgb, Rgb(Lit, 1, 1)) << "clear colour in the corner";
		// Each quarter of the quad in its quadrant's colour: red, blue, green and white.
		const struct { INT X, Y; INT Strong; } Quarters[] = { { 22, 22, 0 }, { 41, 22, 2 }, { 22, 41, 1 }, { 41, 41, -1 } };
		for (const auto& Q : Quarters)
		{
			const DWORD P = Rgb(Lit, Q.X, Q.Y), D = Rgb(Dark, Q.X, Q.Y);
			EXPECT_GT(ChannelSum(P), ChannelSum(D) + 60) << Q.X << "," << Q.Y << " " << std::hex << P;
			const INT Channel[3] = { static_cast<INT>((P >> 16) & 0xFF), static_cast<INT>((P >> 8) & 0xFF), static_cast<INT>(P & 0xFF) };
			if (Q.Strong >= 0)
				for (INT c = 0; c < 3; ++c)
					if (c != Q.Strong) { EXPECT_GT(Channel[Q.Strong], Channel[c] + 40) << Q.X << "," << Q.Y << " " << std::hex << P; }
		}
		ExpectReference(Lit, "static-mesh-projected-quad");
	}
}

// A textured crate with a height map whose left half stands high and right half lies low: with the
// device's parallax mapping on, the lit pass at shader levels 2 to 4 shifts the texture along the way to
// the eye by the height, so the quadrants' borders move and the picture is the same at every level;
// with it off, the frame is that of the crate without a height map.
TEST_F(GLStaticMeshTest, AHeightMapShiftsALitCratesTextureAtShaderLevelsTwoToFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientBrightness = 64;
	UGHX_basic_material* Basic = QuadrantMaterial(96);
	UTexture* Height = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
	Height->Format = TEXFMT_RGBA8;
	Height->Init(8, 8);
	TArray<BYTE>& Bytes = Height->Mips(0).Data.Bytes;
	for (INT i = 0; i < 64; ++i)
	{
		const BYTE V = (i % 8) < 4 ? 255 : 0;
		Bytes(i * 4) = Bytes(i * 4 + 1) = Bytes(i * 4 + 2) = V;
		Bytes(i * 4 + 3) = 255;
	}
	Basic->HeightScale = 255;
	UStaticMesh* Mesh = Crate(40.f, Basic);
	FWhiteLight White;
	const FSceneLightList Lights = { &White.Light };
	INT OpenSlots = Extended;
	for (const FLitLevel& V : LitLevels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << V.Level);
		ASSERT_NO_FATAL_FAILURE(OpenLitLevel(V, OpenSlots));
		Basic->HeightMap = nullptr;
		const std::vector<DWORD> Flat = DrawCrate(Mesh, &Lights, Level);
		Basic->HeightMap = Height;
		Device->UseParallaxMapping = 0;
		const std::vector<DWORD> Switched = DrawCrate(Mesh, &Lights, Level);
		Device->UseParallaxMapping = 1;
		const std::vector<DWORD> Stepped = DrawCrate(Mesh, &Lights, Level);
		INT Covered = 0, Moved = 0, Unlike = 0;
		for (size_t i = 0; i < Flat.size(); ++i)
		{
			Unlike += (Switched[i] & 0x00FFFFFFu) != (Flat[i] & 0x00FFFFFFu);
			if ((Flat[i] & 0x00FFFFFFu) == ClearRgb) continue;
			++Covered;
			Moved += std::abs(ChannelSum(Stepped[i]) - ChannelSum(Flat[i])) > 60;
		}
		EXPECT_EQ(Unlike, 0) << "switched off, the height map is not read";
		EXPECT_GT(Covered, W * H / 8);
		// The borders move by a few texels' worth, not the whole crate.
		EXPECT_GT(Moved, 30);
		EXPECT_LT(Moved, Covered / 2);
		ExpectReference(Stepped, "static-mesh-parallax-crate");
	}
}

// Glass lit by a light that gives a highlight, at shader levels 2 to 4: its lighting layer adds the
// highlight over the base layer, a bright patch rather than a wash, the same at every level.
TEST_F(GLStaticMeshTest, AShinyGlassCrateShowsItsLightsHighlightAtShaderLevelsTwoToFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->AmbientBrightness = 32;
	UGHX_glass_material* Glass = static_cast<UGHX_glass_material*>(UObject::ConstructObject(UGHX_glass_material::StaticClass(), GTransientPackage));
	Glass->Base = QuadrantTexture();
	Glass->Alpha = 160;
	Glass->SpecularLevel = 255;
	Glass->SpecularExponentLevel = 24;
	ExpectHighlightAdded(Crate(40.f, Glass), Level, 1,
		{ { 3, 4, Extended, "static-mesh-shiny-glass-crate" }, { 2, 3, Extended, "static-mesh-shiny-glass-crate" },
			{ 2, 2, Short, "static-mesh-shiny-glass-crate" } });
}

namespace
{
	// The colour a static mesh's second stream gives each vertex of the quad, bytes blue, green, red, alpha.
	struct FQuadColourStream : FDeviceVertexStream
	{
		DWORD Colours[6];
		explicit FQuadColourStream(const DWORD (&Corners)[4]) : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream))
		{
			const INT Order[6] = { 0, 1, 2, 0, 2, 3 };
			for (INT i = 0; i < 6; ++i) Colours[i] = Corners[Order[i]];
		}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(DWORD); }
		INT GetSize() override { return sizeof(Colours); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Colours, static_cast<size_t>(Count) * sizeof(DWORD)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};
	// The quad with these corner colours bound in the second static-mesh format for a frame, and its
	// draw callback lit by Info with its first setting FlagA.
	struct FColouredQuadDraw
	{
		FQuadColourStream Colours;
		FDrawPrimitiveCallback Callback{ PT_TriangleList, 0, 2 };
		FColouredQuadDraw(FRenderInterface* RI, FStaticQuadStream& Quad, const DWORD (&Corners)[4], FPrimitiveLightInfo* Info, BYTE FlagA) : Colours(Corners)
		{
			FDeviceVertexStream* Streams[2] = { &Quad, &Colours };
			RI->SetVertexStreams(Streams, 2, nullptr, 0);
			Callback.PassKind = 3;
			Callback.PassData = Info;
			Callback.SettingA = FlagA;
			Callback.CullMode = 0;
		}
	};
}

// At shader level 1 a static mesh whose vertex colours light it (its first setting) is lit by those
// colours too: over what the ambient and its lights give, the base texture times the diffuse times the
// colour, alike in the per-pixel form whether the ambient alone, one light or two light it, and in the
// multi-pass form; black vertex colours leave the picture of the form without them. The per-pixel
// one-light frame with a colour at each corner against its reference.
TEST_F(GLStaticMeshTest, VertexColoursLightAStaticMeshAlikeInEveryFormAtShaderLevelOne)
{
	ASSERT_TRUE(OpenAtLevelOne());
	ALevelInfo* Level = LevelWithDefaultTexture();
	UGHX_basic_material* Basic = QuadrantMaterial(128);
	FWhiteLight Front, Above;
	Front.Light.Location = FVector(-100.f, 0.f, 0.f);
	Front.Light.Colour = FPlane(0.2f, 0.2f, 0.2f, 1.f);
	Above.Light.Location = FVector(-60.f, 0.f, 60.f);
	Above.Light.Colour = FPlane(0.1f, 0.2f, 0.1f, 1.f);
	FStaticQuadStream Quad;
	// One frame of the quad in the second static-mesh format with these corner colours, lit by the first
	// Lights of the two, with the first setting FlagA, for a player who asks for per-pixel lighting or not.
	const auto DrawQuad = [&](const DWORD (&Corners)[4], INT Lights, BYTE FlagA, bool PerPixel)
	{
		APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
		Player->LevelInfo = Level;
		Player->RenderFlags = PerPixel ? APlayerController::PRF_PerPixelLighting : 0;
		Viewport->Actor = Player;
		FPrimitiveLightInfo Info;
		Info.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		FSceneLight* Both[2] = { &Front.Light, &Above.Light };
		for (INT i = 0; i < Lights; ++i) Info.ListC.push_back(Both[i]);
		Info.LightingMode = Lights + 1;
		FRenderInterface* RI = BeginWorldFrame();
		if (!RI) return std::vector<DWORD>(W * H, 0);
		FColouredQuadDraw Draw(RI, Quad, Corners, &Info, FlagA);
		RI->RenderBasicMaterial(Basic, &Draw.Callback);
		const std::vector<DWORD> Pixels = EndWorldFrame(RI);
		Viewport->Actor = nullptr;
		return Pixels;
	};
	const DWORD Black[4] = { 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u };
	// Red 64, green 128, blue 192 at every corner.
	const DWORD Even[4] = { 0xFF4080C0u, 0xFF4080C0u, 0xFF4080C0u, 0xFF4080C0u };
	const FLOAT Colour[3] = { 64.f / 255.f, 128.f / 255.f, 192.f / 255.f }, D = 128.f / 255.f;
	// The middles of the red and the white quarters of the quadrant picture (the quad covers 21 to 43).
	const struct { INT X, Y; FLOAT Base[3]; } Points[] = { { 26, 26, { 200.f, 30.f, 30.f } }, { 37, 37, { 240.f, 240.f, 240.f } } };
	const struct { INT Lights; bool PerPixel; } Forms[] = { { 0, true }, { 1, true }, { 2, true }, { 1, false } };
	for (const auto& Form : Forms)
	{
		const INT Lights = Form.Lights;
		SCOPED_TRACE(::testing::Message() << Lights << " lights, " << (Form.PerPixel ? "per pixel" : "multi-pass"));
		const std::vector<DWORD> Plain = DrawQuad(Black, Lights, 0, Form.PerPixel);
		const std::vector<DWORD> Unlit = DrawQuad(Black, Lights, 1, Form.PerPixel);
		const std::vector<DWORD> Coloured = DrawQuad(Even, Lights, 1, Form.PerPixel);
		EXPECT_EQ(ClearRgb, Rgb(Coloured, 1, 1)) << "clear colour in the corner";
		for (size_t i = 0; i < Plain.size(); ++i)
			ASSERT_TRUE(test::Near(Unlit[i] & 0x00FFFFFFu, Plain[i] & 0x00FFFFFFu, 1)) << "pixel " << i << ": " << std::hex << Unlit[i] << " against " << Plain[i];
		for (const auto& P : Points)
		{
			const DWORD Without = Rgb(Unlit, P.X, P.Y), With = Rgb(Coloured, P.X, P.Y);
			for (INT c = 0; c < 3; ++c)
			{
				const INT Shift = 16 - 8 * c;
				const INT Added = static_cast<INT>((With >> Shift) & 0xFF) - static_cast<INT>((Without >> Shift) & 0xFF);
				EXPECT_NEAR(Added, P.Base[c] * D * Colour[c], 2.0) << P.X << "," << P.Y << " channel " << c << ": " << std::hex << With << " over " << Without;
			}
		}
		if (Lights == 1 && Form.PerPixel)
		{
			// Red, green, blue and white corners.
			const DWORD Corners[4] = { 0xFFC04040u, 0xFF40C040u, 0xFF4040C0u, 0xFFC0C0C0u };
			ExpectReference(DrawQuad(Corners, Lights, 1, true), "static-mesh-vertex-coloured-quad-per-pixel-level-one");
		}
	}
}

// The dynamic-lights pass of a static mesh whose first setting says its vertex colours light it: by the
// colours alone or with its lights, plain and in the fog. Without lights the quad is the surface's own
// term plus its colour times the vertex colour, gone over to the fog colour by the fog's share; with
// them black colours leave the picture of the pass without the setting, and colours add the surface
// colour times themselves over it (less the fog's share).
TEST_F(GLStaticMeshTest, VertexColoursLightAStaticMeshInTheDynamicLightsPassAloneOrWithItsLightsPlainAndInTheFog)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	FWhiteLight Front;
	Front.Light.Location = FVector(-100.f, 0.f, 0.f);
	Front.Light.Colour = FPlane(0.3f, 0.3f, 0.3f, 1.f);
	FStaticQuadStream Quad;
	const FLOAT Surface = 0.5f, Own = 0.1f;
	// The quad lies 120 units deep, halfway into a fog from 0 to 240.
	const FLOAT FogShare = 0.5f;
	const auto DrawQuad = [&](const DWORD (&Corners)[4], UBOOL Lights, BYTE FlagA, UBOOL Fog)
	{
		FPrimitiveLightInfo Info;
		if (Lights) Info.ListC.push_back(&Front.Light);
		FD3DRenderInterface* RI = BeginWorldFrame();
		if (!RI) return std::vector<DWORD>(W * H, 0);
		if (Fog) RI->SetFogState(1, 0.f, 240.f, 255, FogColour, 0);
		FColouredQuadDraw Draw(RI, Quad, Corners, &Info, FlagA);
		// The white picture of the level's entry 1 as the surface's texture.
		d3dpass::BindEngineTexture(RI, 0, 1);
		d3dpass::FLightPassParams Params;
		Params.PixelShader = Fog ? PSA_LitTranslucentFog : PSA_LitTranslucent;
		for (INT c = 0; c < 3; ++c)
		{
			Params.Color[c] = Surface;
			Params.LightScale[c] = Own / Surface;
		}
		Params.UseLightList = 1;
		Params.FogVariant = Fog;
		d3dpass::DrawDynamicLightsPass(RI, &Draw.Callback, Params);
		EXPECT_EQ(Params.Drawn, FlagA || Lights);
		return EndWorldFrame(RI);
	};
	const DWORD Black[4] = { 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u };
	// Red 64, green 128, blue 192 at every corner.
	const DWORD Even[4] = { 0xFF4080C0u, 0xFF4080C0u, 0xFF4080C0u, 0xFF4080C0u };
	const FLOAT Colour[3] = { 64.f / 255.f, 128.f / 255.f, 192.f / 255.f };
	const FLOAT FogRgb[3] = { FogColour.R / 255.f, FogColour.G / 255.f, FogColour.B / 255.f };
	const struct { const char* Name; UBOOL Lights, Fog; } Cases[] = {
		{ "the colours alone", 0, 0 }, { "the colours and a light", 1, 0 }, { "the colours alone in the fog", 0, 1 }, { "the colours and a light in the fog", 1, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FLOAT Clear = C.Fog ? 1.f - FogShare : 1.f;
		const std::vector<DWORD> Coloured = DrawQuad(Even, C.Lights, 1, C.Fog);
		EXPECT_EQ(ClearRgb, Rgb(Coloured, 1, 1)) << "clear colour in the corner";
		INT Covered = 0;
		if (!C.Lights)
		{
			for (size_t i = 0; i < Coloured.size(); ++i)
			{
				const DWORD P = Coloured[i] & 0x00FFFFFFu;
				if (P == ClearRgb) continue;
				++Covered;
				for (INT c = 0; c < 3; ++c)
				{
					const FLOAT Lit = Own + Surface * Colour[c];
					const FLOAT Expected = 255.f * (Lit * Clear + (C.Fog ? FogRgb[c] * FogShare : 0.f));
					ASSERT_NEAR(static_cast<INT>((P >> (16 - 8 * c)) & 0xFF), Expected, 2.0) << "pixel " << i << " channel " << c << ": " << std::hex << P;
				}
			}
		}
		else
		{
			const std::vector<DWORD> Plain = DrawQuad(Black, 1, 0, C.Fog);
			const std::vector<DWORD> Unlit = DrawQuad(Black, 1, 1, C.Fog);
			INT Brighter = 0;
			for (size_t i = 0; i < Plain.size(); ++i)
			{
				const DWORD P = Plain[i] & 0x00FFFFFFu, O = Coloured[i] & 0x00FFFFFFu;
				ASSERT_TRUE(test::Near(Unlit[i] & 0x00FFFFFFu, P, 1)) << "pixel " << i << ": " << std::hex << Unlit[i] << " against " << P;
				if (P == ClearRgb) continue;
				++Covered;
				// The light reaches the quad: brighter than the surface's own term.
				Brighter += static_cast<INT>(P & 0xFF) > 255.f * (Own * Clear + (C.Fog ? FogRgb[2] * FogShare : 0.f)) + 8.f;
				for (INT c = 0; c < 3; ++c)
				{
					const INT Added = static_cast<INT>((O >> (16 - 8 * c)) & 0xFF) - static_cast<INT>((P >> (16 - 8 * c)) & 0xFF);
					ASSERT_NEAR(Added, 255.f * Surface * Colour[c] * Clear, 2.0) << "pixel " << i << " channel " << c << ": " << std::hex << O << " over " << P;
				}
			}
			EXPECT_GT(Brighter, Covered / 2);
		}
		// The quad covers 21 x 21 pixels.
		EXPECT_GT(Covered, 400);
	}
	Viewport->Actor = nullptr;
	Player->LevelInfo = nullptr;
}

// The fog's share comes from the level's fog lookup, for the fog overlay laid over what is drawn and for
// glass's fogged surface alike: with a lookup that grows as the square of the way into the fog, the quad
// at a quarter, half and three quarters of the way shows a sixteenth, a quarter and nine sixteenths of
// the fog colour. A quad turned away through a fog that starts just before it and ends just behind it,
// under the overlay, against its reference picture.
TEST_F(GLStaticMeshTest, TheFogsShareComesFromTheLevelsFogLookupInTheOverlayAndOnFoggedGlass)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->EffectTextures(8) = FogLookup([](FLOAT Along) { return Along * Along; });
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	FStaticQuadStream Quad;
	const FLOAT Own = 0.4f;
	// One frame of the quad placed by World in a fog from Start to End, through the overlay or the glass.
	const auto DrawQuad = [&](const FMatrix& World, FLOAT Start, FLOAT End, bool Overlay)
	{
		FD3DRenderInterface* RI = BeginWorldFrame();
		if (!RI) return std::vector<DWORD>(W * H, 0);
		RI->SetTransform(TT_World, World, 1.f, 1.f);
		RI->SetFogState(1, Start, End, 255, FogColour, 0);
		FPrimitiveLightInfo Info;
		const INT First = RI->SetDynamicStream(&Quad, nullptr, 0);
		FDrawPrimitiveCallback Callback(PT_TriangleList, First, 2);
		Callback.PassKind = 1;
		Callback.PassData = &Info;
		Callback.CullMode = 0;
		// The overlay follows a material pass, which sets the callback's culling.
		d3dpass::ApplyCallbackCull(RI, &Callback);
		if (Overlay)
			d3dpass::DrawFogOverlayPass(RI, &Callback);
		else
		{
			d3dpass::BindEngineTexture(RI, 0, 1);
			d3dpass::FLightPassParams Params;
			Params.PixelShader = PSA_LitTranslucentFog;
			for (INT c = 0; c < 3; ++c)
			{
				Params.Color[c] = 1.f;
				Params.LightScale[c] = Own;
			}
			Params.ExtraLights = 1;
			Params.FogVariant = 1;
			d3dpass::DrawDynamicLightsPass(RI, &Callback, Params);
		}
		return EndWorldFrame(RI);
	};
	const FLOAT FogRgb[3] = { FogColour.R / 255.f, FogColour.G / 255.f, FogColour.B / 255.f };
	const FLOAT Clear[3] = { 0.f, 0.f, 64.f / 255.f };
	for (bool Overlay : { true, false })
	{
		// The quad 120 units deep moved along the camera's way: 60, 120 and 180 into a fog ending at 240.
		for (FLOAT Along : { 0.25f, 0.5f, 0.75f })
		{
			SCOPED_TRACE(::testing::Message() << (Overlay ? "overlay" : "glass") << ", " << Along << " of the way");
			FMatrix World = FMatrix::Identity;
			World.M[3][0] = 240.f * Along - 120.f;
			const std::vector<DWORD> Pixels = DrawQuad(World, 0.f, 240.f, Overlay);
			const DWORD P = Rgb(Pixels, 32, 32);
			const FLOAT Share = Along * Along;
			for (INT c = 0; c < 3; ++c)
			{
				const FLOAT Under = Overlay ? Clear[c] : Own;
				EXPECT_NEAR(static_cast<INT>((P >> (16 - 8 * c)) & 0xFF), 255.f * (Under + (FogRgb[c] - Under) * Share), 2.0) << "channel " << c << ": " << std::hex << P;
			}
		}
	}
	// Turned 45 degrees about the upright and brought 40 units nearer: its near (right) edge 52 units
	// deep, its far (left) edge 108.
	FMatrix Turned = FMatrix::Identity;
	const FLOAT Half = 0.70710678f;
	Turned.M[1][0] = -Half;
	Turned.M[1][1] = Half;
	Turned.M[3][0] = -40.f;
	const std::vector<DWORD> Receding = DrawQuad(Turned, 50.f, 110.f, true);
	// Across the quad the fog grows, slowly near and fast far.
	const INT Row = 32;
	INT Left = 0, Right = W - 1;
	while (Left < W && Rgb(Receding, Left, Row) == ClearRgb) ++Left;
	while (Right > 0 && Rgb(Receding, Right, Row) == ClearRgb) --Right;
	ASSERT_LT(Left + 16, Right);
	const INT Far = ChannelSum(Rgb(Receding, Left + 1, Row)), Middle = ChannelSum(Rgb(Receding, (Left + Right) / 2, Row)), Near = ChannelSum(Rgb(Receding, Right - 1, Row));
	EXPECT_LT(Near, Middle);
	EXPECT_LT(Middle - Near, Far - Middle);
	ExpectReference(Receding, "static-mesh-fog-lookup-quad");
	Viewport->Actor = nullptr;
	Player->LevelInfo = nullptr;
}

// At shader levels 2 to 4 the lit pass fogs a static mesh itself: a quad 120 units deep, lit by its
// ambient and six lights (more than one pass takes on every level), goes over to the fog colour by the
// fog's share of the way from its start to its end times the fog's amount, none of it before the start
// and all of it past the end, the light of the later passes fading with the first's. Without fog, after
// the fogged frames, the quad is the same to the bit as before them.
TEST_F(GLStaticMeshTest, TheLitPassFogsAStaticMeshByTheFogsShareAndAmountAtShaderLevelsTwoToFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	ALevelInfo* Level = LevelWithDefaultTexture();
	UGHX_basic_material* Basic = QuadrantMaterial(128);
	// Six dim lights in a ring before the quad.
	FWhiteLight Ring[6];
	for (INT k = 0; k < 6; ++k)
	{
		const FLOAT Turn = static_cast<FLOAT>(k) * 1.0471976f;
		Ring[k].Light.Location = FVector(-60.f, 30.f * std::cos(Turn), 30.f * std::sin(Turn));
		Ring[k].Light.Colour = FPlane(0.06f, 0.06f, 0.06f, 1.f);
	}
	FStaticQuadStream Quad;
	FPrimitiveLightInfo Lights;
	Lights.Ambient = FPlane(0.05f, 0.05f, 0.05f, 1.f);
	for (FWhiteLight& L : Ring) Lights.ListC.push_back(&L.Light);
	// One frame of the quad, in a fog from Start to End of this amount (none while End is 0).
	const auto DrawQuad = [&](FLOAT Start, FLOAT End, BYTE Amount)
	{
		FogStart = Start;
		FogEnd = End;
		FogAmount = Amount;
		return DrawLitQuad(&Quad, Basic, Lights, Level);
	};
	const FLOAT FogRgb[3] = { FogColour.R / 255.f, FogColour.G / 255.f, FogColour.B / 255.f };
	const struct { const char* Name; FLOAT Start, End; BYTE Amount; FLOAT Share; } Cases[] = {
		{ "halfway into the fog", 0.f, 240.f, 255, 0.5f },
		{ "three quarters into a fog of a third the amount", 0.f, 160.f, 85, 0.25f },
		{ "a fog of no amount", 0.f, 240.f, 0, 0.f },
		{ "before the fog starts", 150.f, 300.f, 255, 0.f },
		{ "past the fog's end", 0.f, 60.f, 255, 1.f },
	};
	INT OpenSlots = Extended;
	for (const FLitLevel& V : LitLevels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << V.Level);
		ASSERT_NO_FATAL_FAILURE(OpenLitLevel(V, OpenSlots));
		const std::vector<DWORD> Clear = DrawQuad(0.f, 0.f, 0);
		// No channel of the quad reaches full, where the colour before the fog would be cut off.
		for (const DWORD P : Clear)
			for (INT Shift = 0; Shift < 24; Shift += 8) ASSERT_LT((P >> Shift) & 0xFF, 250u);
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			const std::vector<DWORD> Fogged = DrawQuad(C.Start, C.End, C.Amount);
			EXPECT_EQ(ClearRgb, Rgb(Fogged, 1, 1)) << "the fog lies on the quad alone";
			INT Covered = 0;
			for (size_t i = 0; i < Clear.size(); ++i)
			{
				const DWORD P = Clear[i] & 0x00FFFFFFu, F = Fogged[i] & 0x00FFFFFFu;
				if (P == ClearRgb) continue;
				++Covered;
				for (INT c = 0; c < 3; ++c)
				{
					const FLOAT Was = static_cast<FLOAT>((P >> (16 - 8 * c)) & 0xFF);
					const FLOAT Expected = Was + (255.f * FogRgb[c] - Was) * C.Share;
					ASSERT_NEAR(static_cast<FLOAT>((F >> (16 - 8 * c)) & 0xFF), Expected, 3.0) << "pixel " << i << " channel " << c << ": " << std::hex << F << " from " << P;
				}
			}
			// The quad covers 21 x 21 pixels.
			EXPECT_GT(Covered, 400);
		}
		EXPECT_EQ(DrawQuad(0.f, 0.f, 0), Clear) << "the quad without fog after the fogged frames";
	}
}
