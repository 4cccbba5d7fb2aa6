// Skeletal meshes drawn by the OpenGL device under Mesa: the bones' matrices
// from c36 skin the mesh's own stream on the card. The idle pose at a fixed
// time is compared with a reference picture, and a mesh with more bones than
// one draw takes is split into sections that draw the same picture as its
// pose skinned on the processor. At shader level 4 a constant-colour ribbon
// is lit per vertex by a point light and the level's ambient, and a basic-material
// ribbon reflects a cube map. A projection cast onto a ribbon's owner falls on
// its posed sections.
#include "D3DDeviceFixture.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Texture.h"
#include "engine/Render/CastingProjector.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Level/Actor.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"

#include "Anim/SkinnedRibbon.h"
#include "PngImage.h"

#include <algorithm>
#include <iterator>
#include <memory>

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	struct FTestNode : FSceneNode
	{
		FSceneViewport View;
		FTestNode() : FSceneNode(nullptr)
		{
			View.ViewMode = SKMODE_Lit;
			View.StandardView = 1;
			Viewport = &View;
		}
		void Render(FRenderInterface*, UBOOL, UBOOL) override {}
	};

	// An orthographic camera looking along +Y: X across, Z up, both over [-Half, Half] around Centre.
	FMatrix SideView(FLOAT Half, const FVector& Centre)
	{
		return FMatrix(FPlane(1.f / Half, 0, 0, 0), FPlane(0, 0, 0.001f, 0), FPlane(0, 1.f / Half, 0, 0),
			FPlane(-Centre.X / Half, -Centre.Z / Half, 0.5f, 1.f));
	}

	class GLSkeletalDrawTest : public d3dtest::GLDeviceTest
	{
	protected:
		static constexpr INT W = 96, H = 96;

		// The ribbon's instance posed at Seconds into its idle.
		static USkeletalMeshInstance* Posed(animtest::FSkinnedRibbon& Ribbon, FAnimOwner& Owner, FLOAT Seconds)
		{
			USkeletalMeshInstance* Instance = static_cast<USkeletalMeshInstance*>(Ribbon.Mesh->MeshGetInstance(nullptr));
			Instance->AnimOwner = &Owner;
			// Channels play only for an owner; the animation set stands in for one.
			Instance->SetActor(Ribbon.Set);
			EXPECT_TRUE(Instance->PlayAnim(0, FName(TEXT("Idle")), 1.f, 0.f, 1, 0, 0, 0, 0));
			Instance->UpdateAnimation(Seconds);
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
			Instance->GetFrame(nullptr, nullptr);
			return Instance;
		}

		// Draws the instances' meshes in one frame and reads the picture back; Translucent draws the
		// translucent pass instead of the opaque one.
		std::vector<uint32_t> Draw(const std::vector<USkeletalMeshInstance*>& Instances, const FMatrix& View, const FPrimitiveLightInfo* Lights = nullptr,
			UBOOL Translucent = 0)
		{
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return {};
			const INT Pass = RI->StateWord1;
			if (Translucent) RI->StateWord1 = 2;
			RI->Clear(1, FColor(40, 60, 90), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, FMatrix::Identity, 1.f, 1.f);
			RI->SetTransform(TT_View, View, 1.f, 1.f);
			if (FogEnd > 0.f) RI->SetFogState(1, 0.f, FogEnd, 255, FogColour, 0);
			FTestNode Node;
			for (USkeletalMeshInstance* Instance : Instances)
			{
				DWORD Flags = 0;
				Instance->Render(&Node, RI, Node.View.ViewMode, Flags, Lights, 0);
			}
			RI->StateWord1 = Pass;
			Device->Unlock(RI);
			std::vector<DWORD> Pixels(W * H, 0);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
			for (uint32_t& P : Picture) P |= 0xFF000000u;
			return Picture;
		}

		// A viewing player in a level whose shared textures give the white default texture.
		void PlaceViewer()
		{
			Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
			Player->LevelInfo = LevelWithDefaultTexture();
			Viewport->Actor = Player;
		}
		void TearDown() override
		{
			GlassRibbon.reset();
			IdleRibbon.reset();
			if (Player)
			{
				if (Viewport) Viewport->Actor = nullptr;
				Player->LevelInfo = nullptr;
			}
			d3dtest::GLDeviceTest::TearDown();
		}
		APlayerController* Player = nullptr;
		// Fog from the camera out to FogEnd (none at 0) in FogColour over the frames drawn.
		FLOAT FogEnd = 0.f;
		FColor FogColour = FColor(0, 0, 0);

		// The device opened with a viewer placed and a ribbon posed a quarter second into its idle, of glass
		// half clear, its highlights unmasked, sharpened by the exponent level given; none when either fails.
		USkeletalMeshInstance* OpenWithGlassRibbon(BYTE ExponentLevel)
		{
			if (!OpenToDraw(W, H)) return nullptr;
			PlaceViewer();
			GlassRibbon = std::make_unique<animtest::FSkinnedRibbon>(3, 20.f, 0.6f, 5.f);
			if (GlassRibbon->Fault) return nullptr;
			UGHX_glass_material* Glass = static_cast<UGHX_glass_material*>(UObject::ConstructObject(UGHX_glass_material::StaticClass(), GTransientPackage));
			Glass->Alpha = 128;
			Glass->SpecularLevel = 255;
			Glass->SpecularExponentLevel = ExponentLevel;
			GlassRibbon->Mesh->Materials(0) = Glass;
			return Posed(*GlassRibbon, GlassRibbonOwner, 0.25f);
		}
		std::unique_ptr<animtest::FSkinnedRibbon> GlassRibbon;
		FAnimOwner GlassRibbonOwner;
		// The device opened and a plain ribbon posed a quarter second into its idle; none when either fails.
		USkeletalMeshInstance* OpenWithIdleRibbon()
		{
			if (!OpenToDraw(W, H)) return nullptr;
			IdleRibbon = std::make_unique<animtest::FSkinnedRibbon>(3, 20.f, 0.6f, 5.f);
			if (IdleRibbon->Fault) return nullptr;
			return Posed(*IdleRibbon, IdleRibbonOwner, 0.25f);
		}
		std::unique_ptr<animtest::FSkinnedRibbon> IdleRibbon;
		FAnimOwner IdleRibbonOwner;

		static INT Covered(const std::vector<uint32_t>& Picture)
		{
			INT Count = 0;
			for (uint32_t P : Picture) Count += (P & 0xFFFFFFu) != 0x283C5Au;
			return Count;
		}
		// What a second frame changed over the ribbon of a first: how many pixels the ribbon covers and
		// how many grew brighter by more than Margin in all channels added (any change at a Margin of -1);
		// with NeverDarker no channel of a covered pixel may be darker.
		struct FChange
		{
			INT Lit = 0, Brighter = 0;
		};
		static FChange Compare(const std::vector<uint32_t>& Plain, const std::vector<uint32_t>& Picture, UBOOL NeverDarker, INT Margin)
		{
			FChange Out;
			const auto Sum = [](uint32_t P) { return static_cast<INT>((P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF)); };
			for (size_t i = 0; i < Picture.size(); ++i)
			{
				if ((Plain[i] & 0xFFFFFFu) == 0x283C5Au) continue;
				++Out.Lit;
				if (NeverDarker)
				{
					for (INT Shift = 0; Shift < 24; Shift += 8) EXPECT_GE((Picture[i] >> Shift) & 0xFF, (Plain[i] >> Shift) & 0xFF) << i;
				}
				Out.Brighter += Margin < 0 ? Picture[i] != Plain[i] : Sum(Picture[i]) > Sum(Plain[i]) + Margin;
			}
			return Out;
		}
		// Two shader levels' pictures of one draw agree within 3 a channel on all but a hundredth of
		// the pixels, and the first matches the reference picture of that name.
		static void ExpectLevelsAlikeAndMatching(const std::vector<uint32_t>& First, const std::vector<uint32_t>& Second, const char* Reference)
		{
			ASSERT_EQ(First.size(), Second.size());
			INT Apart = 0;
			for (size_t p = 0; p < First.size(); ++p) Apart += !test::Near(First[p], Second[p], 3);
			EXPECT_LT(Apart, static_cast<INT>(First.size()) / 100) << "the two levels draw alike";
			const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, Reference, W, H, First);
			EXPECT_TRUE(Mismatch.empty()) << Mismatch;
		}
	};
}

TEST_F(GLSkeletalDrawTest, TheIdlePoseAtAFixedTimeMatchesItsReferencePicture)
{
	USkeletalMeshInstance* Instance = OpenWithIdleRibbon();
	ASSERT_NE(Instance, nullptr);
	const std::vector<uint32_t> Picture = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)));
	ASSERT_EQ(Picture.size(), static_cast<size_t>(W * H));
	// The bent ribbon covers about 60 x 10 units of the 90 x 90 in view.
	EXPECT_GT(Covered(Picture), W * H / 20);
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "skeletal-idle-pose", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLSkeletalDrawTest, AMeshWithMoreBonesThanADrawTakesIsSplitAndDrawsItsPose)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	animtest::FSkinnedRibbon Ribbon(24, 2.5f, 0.12f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	ASSERT_EQ(Ribbon.Mesh->Sections.Num(), 2);
	for (const FSkinSection& S : Ribbon.Mesh->Sections) EXPECT_LE(S.BoneMap.Num(), FSkinSection::MAX_SECTION_BONES);
	FAnimOwner Owner;
	USkeletalMeshInstance* Instance = Posed(Ribbon, Owner, 0.25f);

	// The same strip with every point already at its posed place, on one bone at rest.
	TArray<FCoords> Frames;
	Instance->ComputeSkinningFrames(Ribbon.Mesh, Frames);
	animtest::FSkinnedRibbon Rest(1, 2.5f, 0.f);
	USkeletalMesh* Baked = Rest.Mesh;
	TArray<FSkinBuildPoint> Points;
	TArray<FSkinBuildWedge> Wedges;
	TArray<FSkinBuildFace> Faces;
	for (INT p = 0; p < Ribbon.Mesh->RefPoints.Num(); ++p)
	{
		const FVector& R = Ribbon.Mesh->RefPoints(p);
		const FCoords& K = Frames(Ribbon.Mesh->VertexInfluences(p).Bones[0]);
		FSkinBuildPoint P;
		P.Position = K.Origin + FVector(K.XAxis | R, K.YAxis | R, K.ZAxis | R);
		P.Weights[0] = 1.f;
		Points.AddItem(P);
		Wedges.AddItem(FSkinBuildWedge{ p, 0.f, 0.f });
	}
	for (const FLodFace& F : Ribbon.Mesh->Faces)
		Faces.AddItem(FSkinBuildFace{ { Ribbon.Mesh->Wedges(F.WedgeIndex[0]).VertexIndex, Ribbon.Mesh->Wedges(F.WedgeIndex[1]).VertexIndex,
			Ribbon.Mesh->Wedges(F.WedgeIndex[2]).VertexIndex }, 0 });
	ASSERT_EQ(Baked->BuildSkin(Points, Wedges, Faces), nullptr);
	USkeletalMeshInstance* BakedInstance = static_cast<USkeletalMeshInstance*>(Baked->MeshGetInstance(nullptr));
	BakedInstance->BoneFrames.Empty();
	BakedInstance->BoneFrames.AddItem(appUnitFrame());
	BakedInstance->MeshToWorld = Instance->MeshToWorld;

	const FMatrix View = SideView(40.f, FVector(15, 0, 25));
	const std::vector<uint32_t> Split = Draw({ Instance }, View);
	const std::vector<uint32_t> Expected = Draw({ BakedInstance }, View);
	ASSERT_EQ(Split.size(), Expected.size());
	EXPECT_GT(Covered(Expected), W * H / 40);
	size_t Off = 0;
	for (size_t i = 0; i < Split.size(); ++i) Off += !test::Near(Split[i], Expected[i], 3);
	EXPECT_LE(Off * 200, Split.size()) << Off << " pixels differ from the pose skinned on the processor";
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "skeletal-split-sections", W, H, Split);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLSkeletalDrawTest, AConstantColourRibbonLitByALightMatchesItsReferencePictureAtShaderLevelsOneTwoAndFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	PlaceViewer();

	animtest::FSkinnedRibbon Ribbon(3, 20.f, 0.6f, 5.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	UConstantColor* Paint = static_cast<UConstantColor*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
	Paint->Color = FColor(220, 180, 120);
	Ribbon.Mesh->Materials(0) = Paint;
	FAnimOwner Owner;
	USkeletalMeshInstance* Instance = Posed(Ribbon, Owner, 0.25f);

	// A light on the side of the ribbon its normals face, by its middle.
	FLightParams Params;
	FSceneLight Light(nullptr, Params, 1.f);
	Light.Location = FVector(15.f, 30.f, 30.f);
	Light.Radius = 80.f;
	Light.Colour = FPlane(1.f, 1.f, 1.f, 1.f);
	// Shader model 2 lights the character through its family as shader model 3 does through its switches;
	// shader level 1 adds the lights and multiplies the texture in at twice its value, a picture of its own.
	const struct { INT Model; INT Level; const char* Reference; } Levels[] = {
		{ 3, 4, "skeletal-lit-ribbon" }, { 2, 2, "skeletal-lit-ribbon" }, { 1, 1, "skeletal-lit-ribbon-level-one" } };
	for (const auto& L : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << L.Level);
		Device->SetShaderLevel(L.Model);
		ASSERT_EQ(Device->ShaderLevel, L.Level);
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		const std::vector<uint32_t> Dark = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		Lights.ListC.push_back(&Light);
		const std::vector<uint32_t> Picture = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		ASSERT_EQ(Picture.size(), static_cast<size_t>(W * H));
		EXPECT_GT(Covered(Picture), W * H / 20);
		// With the ambient alone every covered pixel is dim but not black; the light brightens some and darkens none.
		INT Brighter = 0;
		for (size_t i = 0; i < Picture.size(); ++i)
		{
			if ((Dark[i] & 0xFFFFFFu) == 0x283C5Au) continue;
			EXPECT_NE(Dark[i] & 0xFFFFFFu, 0u) << i;
			EXPECT_GE(Picture[i] & 0xFFu, Dark[i] & 0xFFu) << i;
			Brighter += (Picture[i] & 0xFFu) > (Dark[i] & 0xFFu) + 16;
		}
		EXPECT_GT(Brighter, 20);
		const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, L.Reference, W, H, Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
}

// A basic-material ribbon reflecting a cube map of six colours on shader models 3 and 2 and at
// shader level 1: the skinned reflection adds over the lit ribbon.
TEST_F(GLSkeletalDrawTest, AReflectingRibbonMatchesItsReferencePictures)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	PlaceViewer();
	animtest::FSkinnedRibbon Ribbon(3, 20.f, 0.6f, 5.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Basic->Environment = ColourCube();
	Basic->SpecularMaskLevel = 96;
	Ribbon.Mesh->Materials(0) = Basic;
	FAnimOwner Owner;
	USkeletalMeshInstance* Instance = Posed(Ribbon, Owner, 0.25f);
	FPrimitiveLightInfo Lights;
	Lights.Ambient = FPlane(0.2f, 0.2f, 0.2f, 1.f);
	// Shader model 2 reflects through the environment's shader families.
	const struct { INT Model; INT Level; const char* Reference; } Levels[] = { { 3, 4, "skeletal-reflecting-ribbon" },
		{ 2, 2, "skeletal-reflecting-ribbon" }, { 1, 1, "skeletal-reflecting-ribbon-level-one" } };
	for (const auto& L : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << L.Level);
		Device->SetShaderLevel(L.Model);
		ASSERT_EQ(Device->ShaderLevel, L.Level);
		Basic->EnvironmentBrightness = 0;
		const std::vector<uint32_t> Plain = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		Basic->EnvironmentBrightness = 160;
		const std::vector<uint32_t> Picture = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		ASSERT_EQ(Picture.size(), static_cast<size_t>(W * H));
		EXPECT_GT(Covered(Picture), W * H / 20);
		const FChange Change = Compare(Plain, Picture, 1, -1);
		EXPECT_GT(Change.Brighter, Change.Lit / 2);
		const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, L.Reference, W, H, Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
}

namespace
{
	// A white light above the ribbon's lit side that gives a highlight.
	struct FShinyRibbonLight
	{
		ALight* Actor = static_cast<ALight*>(UObject::ConstructObject(ALight::StaticClass(), GTransientPackage));
		FLightParams Params;
		FSceneLight Light{ nullptr, Params, 1.f };
		FShinyRibbonLight()
		{
			Actor->LightTermFlags = ALight::LTF_Specular;
			Actor->SpecularRadius = 120.f;
			Light.Actor = Actor;
			Light.Location = FVector(15.f, 30.f, 30.f);
			Light.Radius = 120.f;
			Light.Colour = Light.SecondColour = FPlane(1.f, 1.f, 1.f, 1.f);
		}
	};
}

// A shiny basic-material ribbon lit by a light that also gives a highlight, at shader levels 4, 2 and 1:
// the highlight adds where the light's reflection reaches the eye; and a ribbon that wraps its light
// (levels 4 and 2) shows the wrap colour where the light passes the turn of its shape.
TEST_F(GLSkeletalDrawTest, AShinyRibbonShowsItsHighlightAndAWrappingRibbonItsWrapColour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	PlaceViewer();
	animtest::FSkinnedRibbon Ribbon(3, 20.f, 0.6f, 5.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
	Basic->DiffuseBrightness = 48;
	Basic->SpecularMaskLevel = 255;
	Basic->MaskWeight = 255;
	Basic->SpecularBrightness = 64;
	Basic->SpecularExponentLevel = 128;
	Ribbon.Mesh->Materials(0) = Basic;
	FAnimOwner Owner;
	USkeletalMeshInstance* Instance = Posed(Ribbon, Owner, 0.25f);
	FShinyRibbonLight Shiny;
	FSceneLight& Light = Shiny.Light;
	const struct { const char* Name; INT Model; INT Level; UBOOL Highlight; BYTE Wrap; const char* Reference; } Cases[] = {
		{ "highlight", 3, 4, 1, 0, "skeletal-shiny-ribbon" },
		{ "highlight", 2, 2, 1, 0, "skeletal-shiny-ribbon" },
		{ "highlight", 1, 1, 1, 0, "skeletal-shiny-ribbon-level-one" },
		{ "wrap", 3, 4, 0, 200, "skeletal-wrapped-ribbon" },
		{ "wrap", 2, 2, 0, 200, "skeletal-wrapped-ribbon" },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << C.Name << " at shader level " << C.Level);
		Device->SetShaderLevel(C.Model);
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		Lights.ListC.push_back(&Light);
		Basic->WrapLevel = 0;
		const std::vector<uint32_t> Plain = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		if (C.Highlight) Lights.SecondPointLights.push_back(&Light);
		// A warm wrap colour: red and green, no blue.
		Basic->WrapLevel = C.Wrap;
		Basic->WrapBrightness = 255;
		Basic->WrapHue = 20;
		Basic->WrapSaturation = 0;
		const std::vector<uint32_t> Picture = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		ASSERT_EQ(Picture.size(), static_cast<size_t>(W * H));
		EXPECT_GT(Covered(Picture), W * H / 20);
		// A highlight only adds; shader level 1 draws it fainter.
		const FChange Change = Compare(Plain, Picture, C.Highlight, C.Level > 1 ? 12 : 3);
		EXPECT_GT(Change.Brighter, 10);
		if (C.Highlight) { EXPECT_LT(Change.Brighter, Change.Lit * 3 / 4) << "a highlight, not a wash"; }
		const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, C.Reference, W, H, Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
}

// A half-clear glass ribbon at shader levels 4 and 2: its base layer, lit by the light and the ambient,
// lies over the background at half its strength, and a light that gives a highlight adds it over the
// glass where its reflection reaches the eye, and only there.
TEST_F(GLSkeletalDrawTest, AGlassRibbonShowsItsLightsHighlightAtShaderLevelsTwoAndFour)
{
	USkeletalMeshInstance* Instance = OpenWithGlassRibbon(128);
	ASSERT_NE(Instance, nullptr);
	FShinyRibbonLight Shiny;
	FSceneLight& Light = Shiny.Light;
	const struct { INT Model; INT Level; } Levels[] = { { 3, 4 }, { 2, 2 } };
	for (const auto& L : Levels)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << L.Level);
		Device->SetShaderLevel(L.Model);
		ASSERT_EQ(Device->ShaderLevel, L.Level);
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		Lights.ListC.push_back(&Light);
		Lights.SpecularAllowed = 1;
		const std::vector<uint32_t> Plain = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
		Lights.SecondPointLights.push_back(&Light);
		const std::vector<uint32_t> Picture = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
		ASSERT_EQ(Picture.size(), static_cast<size_t>(W * H));
		ASSERT_EQ(Plain.size(), Picture.size());
		EXPECT_GT(Covered(Plain), W * H / 20) << "the base layer shows";
		// The highlight only adds, over a patch of the ribbon.
		const auto Sum = [](uint32_t P) { return static_cast<INT>((P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF)); };
		INT Brighter = 0;
		for (size_t i = 0; i < Picture.size(); ++i)
		{
			for (INT Shift = 0; Shift < 24; Shift += 8) EXPECT_GE((Picture[i] >> Shift) & 0xFF, (Plain[i] >> Shift) & 0xFF) << i;
			Brighter += Sum(Picture[i]) > Sum(Plain[i]) + 12;
		}
		EXPECT_GT(Brighter, 10);
		EXPECT_LT(Brighter, W * H / 8) << "a highlight, not a wash";
		const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "skeletal-glass-ribbon", W, H, Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
}

namespace
{
	// A shiny basic material, its highlights unmasked.
	UGHX_basic_material* ShinyMaterial()
	{
		UGHX_basic_material* Basic = static_cast<UGHX_basic_material*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), GTransientPackage));
		Basic->DiffuseBrightness = 64;
		Basic->SpecularMaskLevel = 255;
		Basic->MaskWeight = 255;
		Basic->SpecularBrightness = 255;
		Basic->SpecularExponentLevel = 64;
		return Basic;
	}

	// A white projected light facing the side of the ribbon its normals face, its picture's green
	// quadrant thrown over all of it: the drawing prepares the projection into the mesh from the
	// light's matrix, whose last row alone lands every point at (0.25, 0.75) of the picture.
	struct FProjectedRibbonLight
	{
		ALight* Actor = static_cast<ALight*>(UObject::ConstructObject(ALight::StaticClass(), GTransientPackage));
		FLightParams Params;
		FSceneLight Light{ nullptr, Params, 1.f };
		explicit FProjectedRibbonLight(UMaterial* Picture)
		{
			Actor->ProjectedTexture = Picture;
			Light.Actor = Actor;
			Light.Location = FVector(15.f, 30.f, 30.f);
			Light.Direction = FVector(0.f, -1.f, 0.f);
			Light.Radius = 200.f;
			Light.Colour = Light.SecondColour = FPlane(1.f, 1.f, 1.f, 1.f);
			Light.ShadowMatrix = FMatrix();
			Light.ShadowMatrix.M[3][0] = 0.25f;
			Light.ShadowMatrix.M[3][1] = 0.75f;
			Light.ShadowMatrix.M[3][3] = 1.f;
		}
	};
}

// A ribbon under a projected light at shader level 1: the light throws the green quadrant of its
// picture on it, and with a highlight the light's reflection through the picture adds on top. The static meshes' projected programs are
// made of the same parts; the device makes them too.
TEST_F(GLSkeletalDrawTest, ARibbonUnderAProjectedLightShowsItsPictureAndHighlightAtShaderLevelOne)
{
	UseAdapter(AdapterProfile::ShaderModel1());
	ASSERT_TRUE(OpenToDraw(W, H));
	ASSERT_EQ(Device->ShaderLevel, 1);
	for (INT Row : { VSA_ProjectedLight, VSA_ProjectedSpecular }) EXPECT_NE(Device->Programs.VertexA(Row, 1), nullptr) << Row;
	for (INT Pixel : { PSA_ProjectedLight, PSA_ProjectedSpecular }) EXPECT_NE(Device->Programs.PixelA(Pixel), nullptr) << Pixel;
	PlaceViewer();
	animtest::FSkinnedRibbon Ribbon(3, 20.f, 0.6f, 5.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	Ribbon.Mesh->Materials(0) = ShinyMaterial();
	FAnimOwner Owner;
	USkeletalMeshInstance* Instance = Posed(Ribbon, Owner, 0.25f);
	FProjectedRibbonLight Projected(QuadrantTexture());
	ALight* Actor = Projected.Actor;
	FSceneLight& Light = Projected.Light;
	FPrimitiveLightInfo Lights;
	Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
	const std::vector<uint32_t> Dark = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
	Lights.ProjectedLights.push_back(&Light);
	const std::vector<uint32_t> Lit = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
	// The light's pass carries half the ambient, so away from the picture the ribbon may be a little darker.
	const FChange Thrown = Compare(Dark, Lit, 0, 12);
	EXPECT_GT(Covered(Lit), W * H / 20);
	EXPECT_GT(Thrown.Brighter, 20);
	// Green, as the picture is where it lands.
	INT Green = 0;
	for (size_t i = 0; i < Lit.size(); ++i) Green += ((Lit[i] >> 8) & 0xFF) > ((Lit[i] >> 16) & 0xFF) + 40;
	EXPECT_GT(Green, 20);
	std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "skeletal-projected-ribbon-level-one", W, H, Lit);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;

	Actor->LightTermFlags = ALight::LTF_Specular;
	Lights.SecondProjectedLights.push_back(&Light);
	Lights.UnshadowedSpecularLights = 1;
	const std::vector<uint32_t> Shiny = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
	const FChange Highlit = Compare(Lit, Shiny, 1, 3);
	EXPECT_GT(Highlit.Brighter, 10);
	Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "skeletal-projected-shiny-ribbon-level-one", W, H, Shiny);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

// A ribbon under a projected light at shader levels 4 and 2: the character program throws the green
// quadrant of the light's picture on it per pixel, the same at both levels, and with a highlight the
// light's reflection through the picture adds on top.
TEST_F(GLSkeletalDrawTest, ARibbonUnderAProjectedLightShowsItsPictureAndHighlightAtShaderLevelsTwoAndFour)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	PlaceViewer();
	animtest::FSkinnedRibbon Ribbon(3, 20.f, 0.6f, 5.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	Ribbon.Mesh->Materials(0) = ShinyMaterial();
	FAnimOwner Owner;
	USkeletalMeshInstance* Instance = Posed(Ribbon, Owner, 0.25f);
	FProjectedRibbonLight Projected(QuadrantTexture());
	ALight* Actor = Projected.Actor;
	FSceneLight& Light = Projected.Light;
	// A shadow value of 1: seen whole, the light is not alpha-shadowed.
	Actor->ShadowValue = 1.f;
	std::vector<uint32_t> Pictures[2];
	const struct { INT Model; INT Level; } Levels[] = { { 3, 4 }, { 2, 2 } };
	for (INT i = 0; i < 2; ++i)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << Levels[i].Level);
		Device->SetShaderLevel(Levels[i].Model);
		ASSERT_EQ(Device->ShaderLevel, Levels[i].Level);
		Actor->LightTermFlags = 0;
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		const std::vector<uint32_t> Dark = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		Lights.ProjectedLights.push_back(&Light);
		const std::vector<uint32_t> Lit = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		EXPECT_GT(Covered(Lit), W * H / 20);
		const FChange Thrown = Compare(Dark, Lit, 0, 12);
		EXPECT_GT(Thrown.Brighter, 20);
		// Green, as the picture is where it lands.
		INT Green = 0;
		for (size_t p = 0; p < Lit.size(); ++p) Green += ((Lit[p] >> 8) & 0xFF) > ((Lit[p] >> 16) & 0xFF) + 40;
		EXPECT_GT(Green, 20);

		Actor->LightTermFlags = ALight::LTF_Specular;
		Lights.SecondProjectedLights.push_back(&Light);
		Lights.UnshadowedSpecularLights = 1;
		Pictures[i] = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights);
		const FChange Highlit = Compare(Lit, Pictures[i], 1, 3);
		EXPECT_GT(Highlit.Brighter, 10);
	}
	ExpectLevelsAlikeAndMatching(Pictures[0], Pictures[1], "skeletal-projected-shiny-ribbon");
}

// A half-clear glass ribbon under a projected light that gives a highlight, at shader levels 4 and 2: the
// light's reflection through the green quadrant of its picture adds over the glass, green, the same at
// both levels, and nowhere darkens it.
TEST_F(GLSkeletalDrawTest, AGlassRibbonShowsItsProjectedLightsHighlightThroughThePictureAtShaderLevelsTwoAndFour)
{
	USkeletalMeshInstance* Instance = OpenWithGlassRibbon(64);
	ASSERT_NE(Instance, nullptr);
	FProjectedRibbonLight Projected(QuadrantTexture());
	Projected.Actor->ShadowValue = 1.f;
	Projected.Actor->LightTermFlags = ALight::LTF_Specular;
	Projected.Actor->SpecularRadius = 200.f;
	std::vector<uint32_t> Pictures[2];
	const struct { INT Model; INT Level; } Levels[] = { { 3, 4 }, { 2, 2 } };
	for (INT i = 0; i < 2; ++i)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << Levels[i].Level);
		Device->SetShaderLevel(Levels[i].Model);
		ASSERT_EQ(Device->ShaderLevel, Levels[i].Level);
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		const std::vector<uint32_t> Plain = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
		EXPECT_GT(Covered(Plain), W * H / 20) << "the base layer shows";
		Lights.SecondProjectedLights.push_back(&Projected.Light);
		Lights.UnshadowedSpecularLights = 1;
		Pictures[i] = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
		ASSERT_EQ(Pictures[i].size(), Plain.size());
		const FChange Highlit = Compare(Plain, Pictures[i], 1, 12);
		EXPECT_GT(Highlit.Brighter, 10);
		EXPECT_LT(Highlit.Brighter, Highlit.Lit * 3 / 4) << "a highlight, not a wash";
		// Green, as the picture is where the highlight shows.
		INT Green = 0;
		for (size_t p = 0; p < Plain.size(); ++p)
		{
			const INT G = static_cast<INT>((Pictures[i][p] >> 8) & 0xFF) - static_cast<INT>((Plain[p] >> 8) & 0xFF);
			const INT R = static_cast<INT>((Pictures[i][p] >> 16) & 0xFF) - static_cast<INT>((Plain[p] >> 16) & 0xFF);
			Green += G > R + 12;
		}
		EXPECT_GT(Green, 10);
	}
	ExpectLevelsAlikeAndMatching(Pictures[0], Pictures[1], "skeletal-projected-glass-ribbon");
}

// A half-clear glass ribbon in a red fog at shader levels 4, 2 and 1: its base layer goes over to the fog's
// red by the share of the fog where it stands (the whole view sits halfway into this fog), the same at
// every level, and the background it lies over stays as it was.
TEST_F(GLSkeletalDrawTest, AGlassRibbonInTheFogTakesOnTheFogsColourAtShaderLevelsOneTwoAndFour)
{
	USkeletalMeshInstance* Instance = OpenWithGlassRibbon(128);
	ASSERT_NE(Instance, nullptr);
	FShinyRibbonLight Shiny;
	std::vector<uint32_t> Pictures[3];
	const struct { INT Model; INT Level; } Levels[] = { { 3, 4 }, { 2, 2 }, { 1, 1 } };
	for (INT i = 0; i < 3; ++i)
	{
		SCOPED_TRACE(::testing::Message() << "shader level " << Levels[i].Level);
		Device->SetShaderLevel(Levels[i].Model);
		ASSERT_EQ(Device->ShaderLevel, Levels[i].Level);
		FPrimitiveLightInfo Lights;
		Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
		Lights.ListC.push_back(&Shiny.Light);
		FogEnd = 0.f;
		const std::vector<uint32_t> Clear = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
		EXPECT_GT(Covered(Clear), W * H / 20) << "the base layer shows";
		FogEnd = 1.f;
		FogColour = FColor(220, 30, 30);
		Pictures[i] = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
		FogEnd = 0.f;
		ASSERT_EQ(Pictures[i].size(), Clear.size());
		INT Redder = 0, OnRibbon = 0;
		for (size_t p = 0; p < Clear.size(); ++p)
		{
			if ((Clear[p] & 0xFFFFFFu) == 0x283C5Au)
			{
				EXPECT_EQ(Pictures[i][p], Clear[p]) << "the background is not fogged by the glass";
				continue;
			}
			++OnRibbon;
			const INT R = static_cast<INT>((Pictures[i][p] >> 16) & 0xFF) - static_cast<INT>((Clear[p] >> 16) & 0xFF);
			const INT B = static_cast<INT>(Pictures[i][p] & 0xFF) - static_cast<INT>(Clear[p] & 0xFF);
			Redder += R - B > 16;
		}
		EXPECT_GT(Redder, OnRibbon * 9 / 10) << "red over blue, against the clear glass";
	}
	for (INT i = 1; i < 3; ++i)
	{
		INT Apart = 0;
		for (size_t p = 0; p < Pictures[0].size(); ++p) Apart += !test::Near(Pictures[0][p], Pictures[i][p], 3);
		EXPECT_LT(Apart, static_cast<INT>(Pictures[0].size()) / 100) << "level " << Levels[i].Level << " draws as level 4 does";
	}
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "skeletal-glass-ribbon-in-fog", W, H, Pictures[0]);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

// A half-clear glass ribbon at shader level 1: its base layer lies over the background as at the other
// levels, and a light that gives a highlight adds it over the glass through the mask the glass laid in
// the destination alpha, only where its reflection reaches the eye.
TEST_F(GLSkeletalDrawTest, AGlassRibbonShowsItsLightsHighlightOverItsMaskAtShaderLevelOne)
{
	UseAdapter(AdapterProfile::ShaderModel1());
	USkeletalMeshInstance* Instance = OpenWithGlassRibbon(128);
	ASSERT_NE(Instance, nullptr);
	ASSERT_EQ(Device->ShaderLevel, 1);
	FShinyRibbonLight Shiny;
	FPrimitiveLightInfo Lights;
	Lights.Ambient = FPlane(0.1f, 0.1f, 0.1f, 1.f);
	Lights.ListC.push_back(&Shiny.Light);
	const std::vector<uint32_t> Plain = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
	EXPECT_GT(Covered(Plain), W * H / 20) << "the base layer shows";
	Lights.SecondPointLights.push_back(&Shiny.Light);
	const std::vector<uint32_t> Picture = Draw({ Instance }, SideView(45.f, FVector(0, 0, 25)), &Lights, 1);
	ASSERT_EQ(Picture.size(), Plain.size());
	const FChange Highlit = Compare(Plain, Picture, 1, 12);
	EXPECT_GT(Highlit.Brighter, 10);
	EXPECT_LT(Highlit.Brighter, Highlit.Lit * 3 / 4) << "a highlight, not a wash";
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "skeletal-glass-ribbon-level-one", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLSkeletalDrawTest, AProjectionCastOntoARibbonFollowsItsPoseAndLeavesTheRestAsItWas)
{
	USkeletalMeshInstance* Instance = OpenWithIdleRibbon();
	ASSERT_NE(Instance, nullptr);
	// The ribbon's owner holds the projection; the mesh reads it through the actors' links.
	const FMeshActorLink Saved = appGetMeshActorLink();
	appInstallActorLinks();
	AActor* Holder = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
	Instance->SetActor(Holder);
	const FLOAT Half = 45.f;
	const FVector Centre(0.f, 0.f, 25.f);
	const FMatrix View = SideView(Half, Centre);
	const std::vector<uint32_t> Bare = Draw({ Instance }, View);

	// A parallel projection along -Y onto the ribbon's front (the camera sees its back) of the quadrant
	// picture 40 units wide, added in.
	ACastingProjector* Projector = static_cast<ACastingProjector*>(UObject::ConstructObject(ACastingProjector::StaticClass(), GTransientPackage));
	Projector->Location = FVector(20.f, 100.f, 18.f);
	Projector->Rotation = FRotator(0, -16384, 0);
	Projector->DrawScale = 5.f;
	Projector->ProjectedMaterial = QuadrantTexture();
	Projector->TraceDistance = 400;
	Projector->FrameBlendMode = PFB_Add;
	Projector->Attach();
	ASSERT_NE(Projector->RenderInfo, nullptr);
	Projector->AttachActor(Holder);
	const std::vector<uint32_t> Lit = Draw({ Instance }, View);

	INT Inside = 0, Wrong = 0, Quadrants[4] = {};
	for (INT Y = 0; Y < H; ++Y)
		for (INT X = 0; X < W; ++X)
		{
			const uint32_t Before = Bare[static_cast<size_t>(Y) * W + X], After = Lit[static_cast<size_t>(Y) * W + X];
			auto Channel = [](uint32_t P, INT Shift) { return static_cast<INT>((P >> Shift) & 0xFF); };
			UBOOL Want = 1;
			if ((Before & 0xFFFFFFu) == 0x283C5Au)
				Want = After == Before;
			else
			{
				// The ribbon's point at this pixel, by the camera: the projection along Y puts a texel there by X and Z alone.
				const FLOAT Px = Centre.X + Half * ((X + 0.5f) / W * 2.f - 1.f), Pz = Centre.Z + Half * (1.f - (Y + 0.5f) / H * 2.f);
				const FPlane T = Projector->ProjectionMatrix.TransformPlane(FPlane(Px, 0.f, Pz, 1.f));
				const FLOAT U = T.X / T.W, V = T.Y / T.W;
				if (std::abs(U - 0.5f) < 0.06f || std::abs(V - 0.5f) < 0.06f || U < 0.06f || V < 0.06f || U > 0.94f || V > 0.94f) continue;
				const UBOOL In = U > 0.f && U < 1.f && V > 0.f && V < 1.f;
				INT Texel[3] = { 0, 0, 0 };
				if (In)
				{
					const INT Q = (V < 0.5f ? 0 : 2) + (U < 0.5f ? 0 : 1);
					++Quadrants[Q];
					static const INT Colours[4][3] = { { 200, 30, 30 }, { 30, 30, 200 }, { 30, 200, 30 }, { 240, 240, 240 } };
					for (INT c = 0; c < 3; ++c) Texel[c] = Colours[Q][c];
					++Inside;
				}
				// Red, green, blue from the top byte down.
				for (INT c = 0; c < 3; ++c)
					Want = Want && std::abs(Channel(After, 16 - 8 * c) - std::min(255, Channel(Before, 16 - 8 * c) + Texel[c])) <= 6;
			}
			if (!Want && Wrong++ < 3) ADD_FAILURE() << "pixel " << X << "," << Y << " is " << std::hex << After << ", was " << Before;
		}
	EXPECT_EQ(Wrong, 0);
	EXPECT_GT(Inside, 100) << "the picture falls on the ribbon";
	// The picture's middle falls on the bend: three of its quarters lie on the ribbon.
	EXPECT_EQ(std::count_if(std::begin(Quadrants), std::end(Quadrants), [](INT Count) { return Count > 20; }), 3);
	Projector->Detach(1);
	appReleaseProjectorList(Holder->Projectors);
	delete Projector;
	delete Holder;
	appSetMeshActorLink(Saved);
}
