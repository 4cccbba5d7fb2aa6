// Level geometry through the lit basic material pass on the OpenGL device under
// Mesa: a quad of level-geometry vertices, its texture lit by its light map and
// the zone's ambient, gives the same colour at shader levels 1, 2 and 4; a projected light throws
// its picture onto it at levels 1, 2 and 4.
#include "D3DDeviceFixture.h"

#include "d3d/D3DBSPMaterialPass.h"

#include "engine/Level/Light.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;

namespace
{
	struct FLevelVertex
	{
		FLOAT X, Y, Z;
		FLOAT U, V;
		FLOAT LightU, LightV;
	};
	static_assert(sizeof(FLevelVertex) == 28, "level geometry's vertices are 28 bytes");

	// The quad x, y in [-0.5, 0.5] in clip space, both sets of coordinates over the whole of their pictures.
	struct FLevelQuad : FDeviceVertexStream
	{
		FLevelVertex Vertices[6] = {
			{ -0.5f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 0.f }, { 0.5f, 0.5f, 0.5f, 1.f, 0.f, 1.f, 0.f }, { 0.5f, -0.5f, 0.5f, 1.f, 1.f, 1.f, 1.f },
			{ -0.5f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 0.f }, { 0.5f, -0.5f, 0.5f, 1.f, 1.f, 1.f, 1.f }, { -0.5f, -0.5f, 0.5f, 0.f, 1.f, 0.f, 1.f },
		};
		FLevelQuad() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FLevelVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FLevelVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	struct FLevelQuadCallback : FMaterialPassCallback
	{
		INT First = 0;
		explicit FLevelQuadCallback(const FPrimitiveLightInfo* Lights) : FMaterialPassCallback(VTYPE_LevelGeometry)
		{
			PassData = Lights;
			CullMode = 0;
		}
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, First, 2); }
	};

	// A picture of one colour, its bytes blue, green, red, alpha.
	UTexture* FlatTexture(BYTE R, BYTE G, BYTE B)
	{
		UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		T->Format = TEXFMT_RGBA8;
		T->Init(4, 4);
		TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
		for (INT i = 0; i + 3 < Bytes.Num(); i += 4)
		{
			Bytes(i) = B;
			Bytes(i + 1) = G;
			Bytes(i + 2) = R;
			Bytes(i + 3) = 255;
		}
		return T;
	}

	// A projection whose picture covers the middle half of the quad: u = 2x + 1/2, v = 1/2 - 2y.
	FMatrix OverTheMiddleHalf()
	{
		FMatrix M = FMatrix::Identity;
		M.M[0][0] = 2.f;
		M.M[0][3] = 0.5f;
		M.M[1][1] = -2.f;
		M.M[1][3] = 0.5f;
		M.M[2][2] = 0.f;
		return M;
	}

	// A wall's light: a light map texel of 96 (7-bit light 48, which lights at 2 x 96/255) and the
	// ambient (0.2, 0.4, 0.6).
	FPrimitiveLightInfo LightMapAndAmbient()
	{
		FPrimitiveLightInfo Lights;
		Lights.LightMap = FlatTexture(96, 96, 96)->GetRenderInterface();
		Lights.Ambient = FPlane(0.2f, 0.4f, 0.6f, 0.f);
		return Lights;
	}

	INT Channels(DWORD P) { return static_cast<INT>((P >> 16) & 0xFF) + static_cast<INT>((P >> 8) & 0xFF) + static_cast<INT>(P & 0xFF); }

	class GLBSPMaterialPassTest : public d3dtest::GLDeviceTest
	{
	protected:
		// One frame of the level quad in clip space, its texture lit by Lights, read back.
		std::vector<DWORD> DrawQuad(UMaterial* Texture, const FPrimitiveLightInfo& Lights, INT W, INT H)
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return {};
			RI->Clear(1, FColor(0, 0, 64), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_View, FMatrix::Identity, 1.f, 1.f);
			RI->SetTransform(TT_Projection, FMatrix::Identity, 1.f, 1.f);
			RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
			if (Basis) RI->SetSurfaceBasis(Basis);
			if (Fog.On) RI->SetFogState(1, Fog.Start, Fog.End, Fog.Amount, Fog.Colour, 0);
			FLevelQuad Quad;
			FLevelQuadCallback Callback(&Lights);
			Callback.First = RI->SetDynamicStream(&Quad, nullptr, 0);
			RI->RenderBasicMaterial(Texture, &Callback);
			Device->Unlock(RI);
			std::vector<DWORD> Pixels(static_cast<size_t>(W * H), 0);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}
		// The surface's texture axes and normal handed to the drawing, or none.
		const FLOAT* Basis = nullptr;
		// The distance fog the frames draw in, while On.
		struct
		{
			UBOOL On = 0;
			FLOAT Start = 0.f, End = 0.f;
			BYTE Amount = 0;
			FColor Colour = FColor(40, 160, 220);
		} Fog;
	};
}

TEST_F(GLBSPMaterialPassTest, ALevelSurfaceLitByItsLightMapAndTheAmbientIsTheSameColourAtEveryShaderLevel)
{
	constexpr INT W = 32, H = 32;
	UTexture* Wall = FlatTexture(200, 100, 50);
	const FPrimitiveLightInfo Lights = LightMapAndAmbient();
	// The texture's diffuse is brightness 64 of white: the ambient comes in at twice 64/255 of the zone's.
	const FLOAT D = 64.f / 255.f, L = 2.f * 96.f / 255.f;
	const FLOAT Base[3] = { 200.f, 100.f, 50.f }, Zone[3] = { 0.2f, 0.4f, 0.6f };
	DWORD Expected = 0;
	for (INT c = 0; c < 3; ++c) Expected |= static_cast<DWORD>(Base[c] * (L + 2.f * D * Zone[c]) + 0.5f) << (16 - 8 * c);

	// Asking for level 3 on a shader-model-3 adapter gives level 4.
	const struct { INT Asked, Level; } Levels[] = { { 1, 1 }, { 2, 2 }, { 3, 4 } };
	for (const auto& C : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << C.Level);
		ASSERT_TRUE(OpenToDraw(W, H));
		Device->SetShaderLevel(C.Asked);
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		const std::vector<DWORD> Pixels = DrawQuad(Wall, Lights, W, H);
		ASSERT_EQ(Pixels.size(), static_cast<size_t>(W * H));
		EXPECT_EQ(Pixels[2 * W + 2] & 0x00FFFFFFu, 0x000040u) << "the clear colour outside the quad";
		const DWORD Centre = Pixels[(H / 2) * W + W / 2] & 0x00FFFFFFu;
		EXPECT_TRUE(test::Near(Centre, Expected, 2)) << std::hex << Centre << " against " << Expected;
	}
}

// A projected light over a level surface at shader levels 2 and 4 adds its picture where its
// projection lands, inside the lit pass, and at level 1 in a pass of its own after the light map's:
// the middle of the quad brighter than without the light, the quad's edges, outside the picture, as
// dark as without it, and every level alike.
TEST_F(GLBSPMaterialPassTest, AProjectedLightThrowsItsPictureOntoALevelSurfaceAtShaderLevelsOneTwoAndFour)
{
	constexpr INT W = 32, H = 32;
	UTexture* Wall = FlatTexture(100, 60, 30);
	UTexture* LightMap = FlatTexture(64, 64, 64);
	ALight* Actor = static_cast<ALight*>(UObject::ConstructObject(ALight::StaticClass(), GTransientPackage));
	Actor->ProjectedTexture = FlatTexture(255, 255, 255);
	// A shadow value of 1: seen whole, the light is not alpha-shadowed.
	Actor->ShadowValue = 1.f;
	FLightParams Params;
	FSceneLight Light(nullptr, Params, 1.f);
	Light.Actor = Actor;
	// Above the surface (the surface's normal is +z without a basis), shining down at it.
	Light.Location = FVector(0.f, 0.f, 10.f);
	Light.Direction = FVector(0.f, 0.f, -1.f);
	Light.Radius = 100.f;
	Light.Colour = FPlane(0.5f, 0.5f, 0.5f, 1.f);
	Light.CombinedLightMatrix = OverTheMiddleHalf();

	// The light map at twice 64/255, the ambient at twice the texture's diffuse (64/255 of white) of the
	// zone's; the light's colour comes in times that diffuse and 8 x 64/255, faded by its distance along
	// the light over its radius (9.5 / 100), as the surface faces it straight on. Level 1 brings the
	// light's colour in at the diffuse alone, and doubles all of it with the texture.
	const FLOAT D = 64.f / 255.f, Map = 2.f * 64.f / 255.f + 2.f * D * 0.1f, Thrown = 0.5f * D * (8.f * 64.f / 255.f) * (1.f - 0.095f);
	const FLOAT Base[3] = { 100.f, 60.f, 30.f };
	DWORD ExpectedDark = 0, ExpectedLit = 0;
	for (INT c = 0; c < 3; ++c)
	{
		ExpectedDark |= static_cast<DWORD>(Base[c] * Map + 0.5f) << (16 - 8 * c);
		ExpectedLit |= static_cast<DWORD>(Base[c] * (Map + Thrown) + 0.5f) << (16 - 8 * c);
	}
	std::vector<DWORD> Centres;
	const struct { INT Asked, Level; } Levels[] = { { 1, 1 }, { 2, 2 }, { 3, 4 } };
	for (const auto& C : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << C.Level);
		ASSERT_TRUE(OpenAtShaderLevel(W, H, C.Asked, C.Level));
		FPrimitiveLightInfo Lights;
		Lights.LightMap = LightMap->GetRenderInterface();
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 0.f);
		const std::vector<DWORD> Dark = DrawQuad(Wall, Lights, W, H);
		Lights.ProjectedLights.push_back(&Light);
		const std::vector<DWORD> Lit = DrawQuad(Wall, Lights, W, H);
		ASSERT_EQ(Lit.size(), static_cast<size_t>(W * H));
		ASSERT_EQ(Dark.size(), static_cast<size_t>(W * H));
		const DWORD Centre = Lit[(H / 2) * W + W / 2] & 0x00FFFFFFu, DarkCentre = Dark[(H / 2) * W + W / 2] & 0x00FFFFFFu;
		EXPECT_TRUE(test::Near(DarkCentre, ExpectedDark, 2)) << std::hex << DarkCentre << " against " << ExpectedDark;
		EXPECT_TRUE(test::Near(Centre, ExpectedLit, 2)) << std::hex << Centre << " against " << ExpectedLit;
		EXPECT_GT(Channels(Centre), Channels(DarkCentre) + 30);
		for (INT X : { 9, 22 })
		{
			const DWORD Edge = Lit[(H / 2) * W + X] & 0x00FFFFFFu;
			EXPECT_TRUE(test::Near(Edge, Dark[(H / 2) * W + X] & 0x00FFFFFFu, 1)) << "outside the picture at " << X << ": " << std::hex << Edge;
		}
		EXPECT_EQ(Lit[2 * W + 2] & 0x00FFFFFFu, 0x000040u) << "the clear colour outside the quad";
		Centres.push_back(Centre);
	}
	ASSERT_EQ(Centres.size(), 3u);
	for (size_t i = 1; i < Centres.size(); ++i) EXPECT_TRUE(test::Near(Centres[0], Centres[i], 3)) << std::hex << Centres[0] << " against " << Centres[i];
}

// At shader level 1, for a viewing player who asks for per-pixel lighting, a level surface lit by its
// light map and the ambient alone shows what the multi-pass form shows; with one light, the light adds
// its colour times the diffuse, twice, as the surface faces it and by its falloff: the most under the
// light, less towards the quad's edge, and still some there. The multi-pass form adds the same light,
// in its first pass or one of its own, and shows the same picture.
TEST_F(GLBSPMaterialPassTest, AtShaderLevelOneThePerPixelFormLightsALevelSurfaceByItsLightMapAndOneLight)
{
	constexpr INT W = 32, H = 32;
	ASSERT_TRUE(OpenToDraw(W, H));
	Device->SetShaderLevel(1);
	ASSERT_EQ(Device->ShaderLevel, 1);
	UTexture* Wall = FlatTexture(100, 60, 30);
	UTexture* LightMap = FlatTexture(64, 64, 64);
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Viewport->Actor = Player;
	FLightParams Params;
	FSceneLight Light(nullptr, Params, 1.f);
	// Half a unit over the middle of the quad (the surface's normal is +z without a basis).
	Light.Location = FVector(0.f, 0.f, 1.f);
	Light.Radius = 2.f;
	Light.Colour = FPlane(0.5f, 0.5f, 0.5f, 1.f);
	FPrimitiveLightInfo Lights;
	Lights.LightMap = LightMap->GetRenderInterface();
	Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 0.f);

	Lights.LightingMode = 1;
	const std::vector<DWORD> OnePass = DrawQuad(Wall, Lights, W, H);
	Player->RenderFlags = APlayerController::PRF_PerPixelLighting;
	const std::vector<DWORD> AmbientAlone = DrawQuad(Wall, Lights, W, H);
	Lights.ListC.push_back(&Light);
	Lights.LightingMode = 2;
	const std::vector<DWORD> Lit = DrawQuad(Wall, Lights, W, H);
	// With a projected light's mode the multi-pass form takes the light with the light map.
	Lights.LightingMode = 0;
	Lights.MultiPassLightingMode = 1;
	const std::vector<DWORD> FirstPassLit = DrawQuad(Wall, Lights, W, H);
	Player->RenderFlags = 0;
	const std::vector<DWORD> MultiPassLit = DrawQuad(Wall, Lights, W, H);
	Viewport->Actor = nullptr;
	for (const std::vector<DWORD>* Other : { &FirstPassLit, &MultiPassLit })
	{
		ASSERT_EQ(Other->size(), Lit.size());
		for (size_t i = 0; i < Lit.size(); ++i)
			ASSERT_TRUE(test::Near((*Other)[i] & 0x00FFFFFFu, Lit[i] & 0x00FFFFFFu, 3)) << "pixel " << i << std::hex << ": " << (*Other)[i] << " against " << Lit[i];
	}
	ASSERT_EQ(OnePass.size(), static_cast<size_t>(W * H));
	ASSERT_EQ(AmbientAlone.size(), OnePass.size());
	ASSERT_EQ(Lit.size(), OnePass.size());
	for (size_t i = 0; i < OnePass.size(); ++i)
		ASSERT_TRUE(test::Near(AmbientAlone[i] & 0x00FFFFFFu, OnePass[i] & 0x00FFFFFFu, 2)) << "pixel " << i << std::hex << ": " << AmbientAlone[i] << " against " << OnePass[i];

	// The light map at twice 64/255, the ambient at twice the diffuse (64/255 of white) of the zone's;
	// the light half a unit away in the middle, which it faces: its falloff with a = 0.5 / 2 is
	// 2a^3 - 3a^2 + 1.
	const FLOAT D = 64.f / 255.f, Map = 2.f * 64.f / 255.f + 2.f * D * 0.1f, A = 0.25f;
	const FLOAT Added = 2.f * D * 0.5f * ((2.f * A - 3.f) * A * A + 1.f);
	const FLOAT Base[3] = { 100.f, 60.f, 30.f };
	DWORD ExpectedDark = 0, ExpectedLit = 0;
	for (INT c = 0; c < 3; ++c)
	{
		ExpectedDark |= static_cast<DWORD>(Base[c] * Map + 0.5f) << (16 - 8 * c);
		ExpectedLit |= static_cast<DWORD>(Base[c] * (Map + Added) + 0.5f) << (16 - 8 * c);
	}
	const DWORD Middle = Lit[(H / 2) * W + W / 2] & 0x00FFFFFFu, DarkMiddle = AmbientAlone[(H / 2) * W + W / 2] & 0x00FFFFFFu;
	EXPECT_TRUE(test::Near(DarkMiddle, ExpectedDark, 2)) << std::hex << DarkMiddle << " against " << ExpectedDark;
	EXPECT_TRUE(test::Near(Middle, ExpectedLit, 2)) << std::hex << Middle << " against " << ExpectedLit;
	const auto Channels = [](DWORD P) { return static_cast<INT>((P >> 16) & 0xFF) + static_cast<INT>((P >> 8) & 0xFF) + static_cast<INT>(P & 0xFF); };
	const DWORD Edge = Lit[(H / 2) * W + 9] & 0x00FFFFFFu, DarkEdge = AmbientAlone[(H / 2) * W + 9] & 0x00FFFFFFu;
	EXPECT_GT(Channels(Middle), Channels(Edge) + 10) << std::hex << Middle << " against " << Edge;
	EXPECT_GT(Channels(Edge), Channels(DarkEdge) + 10) << std::hex << Edge << " against " << DarkEdge;
	EXPECT_EQ(Lit[2 * W + 2] & 0x00FFFFFFu, 0x000040u) << "the clear colour outside the quad";
}

// A shiny level surface at shader levels 2 and 4 shows the highlight of a lamp that gives one all over
// its face, and the highlight of a projector only where its picture lands: each case against the same
// lights without their highlights, and both levels alike; the projector's at level 4 matches its picture.
TEST_F(GLBSPMaterialPassTest, AShinyLevelSurfaceShowsALampsAndAProjectorsHighlightsAtShaderLevelsTwoAndFour)
{
	constexpr INT W = 32, H = 32;
	UGHX_basic_material* Floor = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Floor->Base = FlatTexture(100, 60, 30);
	Floor->DiffuseBrightness = 64;
	Floor->DiffuseSaturation = 255;
	Floor->SpecularMaskLevel = 255;
	Floor->MaskWeight = 255;
	Floor->SpecularBrightness = 128;
	Floor->SpecularSaturation = 255;
	UTexture* LightMap = FlatTexture(64, 64, 64);
	auto NewActor = [](UMaterial* Picture) {
		ALight* A = static_cast<ALight*>(UObject::ConstructObject(ALight::StaticClass(), GTransientPackage));
		A->ProjectedTexture = Picture;
		A->ShadowValue = 1.f;
		A->SpecularRadius = 200.f;
		return A;
	};
	ALight* LampActor = NewActor(nullptr);
	ALight* ProjectorActor = NewActor(FlatTexture(255, 255, 255));
	FLightParams Params;
	FSceneLight Lamp(nullptr, Params, 1.f), Projector(nullptr, Params, 1.f);
	// The surface faces the eye at the origin (its normal -z); both lights hang between them, the lamp
	// right before the surface's middle, so that its highlight there is whole.
	static const FLOAT FacingTheEye[12] = { 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f };
	Basis = FacingTheEye;
	Lamp.Actor = LampActor;
	Lamp.Location = FVector(0.f, 0.f, 0.2f);
	Lamp.Radius = 100.f;
	Lamp.Colour = FPlane(0.1f, 0.1f, 0.1f, 1.f);
	Lamp.SecondColour = FPlane(0.2f, 0.6f, 1.f, 1.f);
	Projector.Actor = ProjectorActor;
	Projector.Location = FVector(0.f, 0.f, 0.2f);
	Projector.Direction = FVector(0.f, 0.f, 1.f);
	Projector.Radius = 100.f;
	Projector.Colour = FPlane(0.1f, 0.1f, 0.1f, 1.f);
	Projector.SecondColour = FPlane(1.f, 0.5f, 0.25f, 1.f);
	Projector.CombinedLightMatrix = OverTheMiddleHalf();
	enum { LAMP, PROJECTOR };
	for (const INT Which : { LAMP, PROJECTOR })
	{
		SCOPED_TRACE(Which == LAMP ? "the lamp" : "the projector");
		ALight* Actor = Which == LAMP ? LampActor : ProjectorActor;
		std::vector<DWORD> Centres;
		const struct { INT Asked, Level; } Levels[] = { { 2, 2 }, { 3, 4 } };
		for (const auto& C : Levels)
		{
			SCOPED_TRACE(::testing::Message() << "shader level " << C.Level);
			ASSERT_TRUE(OpenAtShaderLevel(W, H, C.Asked, C.Level));
			FPrimitiveLightInfo Lights;
			Lights.LightMap = LightMap->GetRenderInterface();
			if (Which == LAMP)
			{
				Lights.ListC.push_back(&Lamp);
				Lights.SecondPointLights.push_back(&Lamp);
			}
			else
			{
				Lights.ProjectedLights.push_back(&Projector);
				Lights.SecondProjectedLights.push_back(&Projector);
			}
			Actor->LightTermFlags = 0;
			const std::vector<DWORD> Dull = DrawQuad(Floor, Lights, W, H);
			Actor->LightTermFlags = ALight::LTF_Specular;
			const std::vector<DWORD> Shiny = DrawQuad(Floor, Lights, W, H);
			ASSERT_EQ(Shiny.size(), static_cast<size_t>(W * H));
			ASSERT_EQ(Dull.size(), static_cast<size_t>(W * H));
			const DWORD Centre = Shiny[(H / 2) * W + W / 2] & 0x00FFFFFFu, DullCentre = Dull[(H / 2) * W + W / 2] & 0x00FFFFFFu;
			EXPECT_GT(Channels(Centre), Channels(DullCentre) + 30) << std::hex << Centre << " against " << DullCentre;
			// The projector's highlight comes through its picture alone; the lamp's reaches the quad's edges too.
			for (INT X : { 9, 22 })
			{
				const DWORD Edge = Shiny[(H / 2) * W + X] & 0x00FFFFFFu, DullEdge = Dull[(H / 2) * W + X] & 0x00FFFFFFu;
				if (Which == PROJECTOR)
					EXPECT_TRUE(test::Near(Edge, DullEdge, 1)) << "outside the picture at " << X << ": " << std::hex << Edge;
				else
					EXPECT_GT(Channels(Edge), Channels(DullEdge)) << "at " << X << ": " << std::hex << Edge;
			}
			EXPECT_EQ(Shiny[2 * W + 2] & 0x00FFFFFFu, 0x000040u) << "the clear colour outside the quad";
			Centres.push_back(Centre);
			if (Which == PROJECTOR && C.Level == 4)
			{
				std::vector<uint32_t> Picture(Shiny.begin(), Shiny.end());
				for (uint32_t& P : Picture) P |= 0xFF000000u;
				const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "bsp-projected-shiny-floor", W, H, Picture);
				EXPECT_TRUE(Mismatch.empty()) << Mismatch;
			}
		}
		ASSERT_EQ(Centres.size(), 2u);
		EXPECT_TRUE(test::Near(Centres[0], Centres[1], 3)) << std::hex << Centres[0] << " against " << Centres[1];
	}
}

// At shader levels 2 and 4 the lit pass fogs a level surface as it does a static mesh: the quad, half a
// unit deep and lit by its light map and the ambient, goes over to the fog colour by its share of the way
// from the fog's start to its end times the fog's amount, none of it before the start and all of it past
// the end. Without fog, after the fogged frames, the quad is the same to the bit as before them.
TEST_F(GLBSPMaterialPassTest, TheLitPassFogsALevelSurfaceByTheFogsShareAndAmountAtShaderLevelsTwoAndFour)
{
	constexpr INT W = 32, H = 32;
	UTexture* Wall = FlatTexture(200, 100, 50);
	const FPrimitiveLightInfo Lights = LightMapAndAmbient();
	const FLOAT FogRgb[3] = { Fog.Colour.R / 255.f, Fog.Colour.G / 255.f, Fog.Colour.B / 255.f };
	const struct { const char* Name; FLOAT Start, End; BYTE Amount; FLOAT Share; } Cases[] = {
		{ "halfway into the fog", 0.f, 1.f, 255, 0.5f },
		{ "halfway into a fog of a fifth the amount", 0.25f, 0.75f, 51, 0.1f },
		{ "before the fog starts", 0.6f, 1.f, 255, 0.f },
		{ "past the fog's end", 0.f, 0.25f, 255, 1.f },
	};
	const struct { INT Asked, Level; } Levels[] = { { 2, 2 }, { 3, 4 } };
	for (const auto& L : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << L.Level);
		ASSERT_TRUE(OpenToDraw(W, H));
		Device->SetShaderLevel(L.Asked);
		ASSERT_EQ(Device->ShaderLevel, L.Level);
		Fog.On = 0;
		const std::vector<DWORD> Clear = DrawQuad(Wall, Lights, W, H);
		ASSERT_EQ(Clear.size(), static_cast<size_t>(W * H));
		const DWORD Was = Clear[(H / 2) * W + W / 2] & 0x00FFFFFFu;
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			Fog = { 1, C.Start, C.End, C.Amount, Fog.Colour };
			const std::vector<DWORD> Pixels = DrawQuad(Wall, Lights, W, H);
			ASSERT_EQ(Pixels.size(), static_cast<size_t>(W * H));
			EXPECT_EQ(Pixels[2 * W + 2] & 0x00FFFFFFu, 0x000040u) << "the fog lies on the quad alone";
			DWORD Expected = 0;
			for (INT c = 0; c < 3; ++c)
			{
				const FLOAT From = static_cast<FLOAT>((Was >> (16 - 8 * c)) & 0xFF);
				Expected |= static_cast<DWORD>(From + (255.f * FogRgb[c] - From) * C.Share + 0.5f) << (16 - 8 * c);
			}
			const DWORD Centre = Pixels[(H / 2) * W + W / 2] & 0x00FFFFFFu;
			EXPECT_TRUE(test::Near(Centre, Expected, 2)) << std::hex << Centre << " against " << Expected << " from " << Was;
		}
		Fog.On = 0;
		EXPECT_EQ(DrawQuad(Wall, Lights, W, H), Clear) << "the quad without fog after the fogged frames";
	}
}
