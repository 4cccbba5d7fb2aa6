// The first map's cube-map sample as the game loads it: one sample inside room
// B's reflecting crate, taking the reflection the crate's casing shows, and
// leaving out the crate alone (by its stored name) when the rooms are drawn from
// it; the co-op map's faces drawn from it on the OpenGL device show the room.
#include "FirstMapPlay.h"
#include "MapReflections.h"

#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Scene/CubemapSamples.h"
#include "MapCubemapSample.h"
#include "MapCoop.h"
#include "MapWriter.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Render/Texture.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
	class FirstMapCubemapSampleTest : public firstmapplay::FirstMapPlayTest
	{
	};

	// The co-op map as its writer holds it before saving: its faces live in memory only.
	class CoopMapCubemapFacesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			std::string Why;
			if (!d3d9::OpenGLAvailable(&Why)) GTEST_SKIP() << "OpenGL 3.3 through EGL is not available: " << Why;
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			UObject* Package = UObject::CreatePackage(nullptr, FirstMap::CoopPackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Package, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			ASSERT_TRUE(appMakeFirstMapCoop(Level, Error)) << enginetest::Narrow(Error);
		}
		enginetest::FEngineEnvironment Env{""};
		ULevel* Level = nullptr;
	};

	// A face's texels as 0xAARRGGBB words.
	std::vector<DWORD> Texels(UTexture* Face)
	{
		std::vector<DWORD> Out;
		if (!Face || Face->Mips.Num() == 0) return Out;
		Face->Mips(0).Data.Load();
		const TArray<BYTE>& Bytes = Face->Mips(0).Data.Bytes;
		for (INT i = 0; i + 3 < Bytes.Num(); i += 4)
			Out.push_back(DWORD(Bytes(i)) | DWORD(Bytes(i + 1)) << 8 | DWORD(Bytes(i + 2)) << 16 | DWORD(Bytes(i + 3)) << 24);
		return Out;
	}
}

TEST_F(FirstMapCubemapSampleTest, OneSampleInsideTheReflectingCrateTakesItsReflectionAndLeavesOutTheCrateAlone)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	const FVector Centre = FirstMap::Crates()[FirstMap::ReflectingCrate].Centre;
	std::vector<ACubemapSampleInfo*> Samples;
	AStaticMeshActor* Crate = nullptr;
	for (AActor* A : Map.Level->Actors)
	{
		if (ACubemapSampleInfo* S = Cast<ACubemapSampleInfo>(A)) Samples.push_back(S);
		if (AStaticMeshActor* M = Cast<AStaticMeshActor>(A); M && !M->PhysicsObject && (M->Location - Centre).Size() < 1.f) Crate = M;
	}
	ASSERT_EQ(Samples.size(), 1u);
	ASSERT_NE(Crate, nullptr);
	ACubemapSampleInfo* Sample = Samples[0];
	EXPECT_LT((Sample->Location - Centre).Size(), 1.f);
	EXPECT_EQ(appFindNearestCubemapSample(Crate, 0), Sample) << "the crate reflects from its own sample";

	// The cube map it fills is the one the crate's casing reflects, its faces of the size a missing one gets.
	ASSERT_NE(Crate->StaticMesh, nullptr);
	ASSERT_GT(Crate->StaticMesh->Materials.Num(), 0);
	const UGHX_basic_material* Casing = Cast<UGHX_basic_material>(Crate->StaticMesh->Materials(0).Material);
	ASSERT_NE(Casing, nullptr);
	EXPECT_EQ(static_cast<UMaterial*>(Sample->Cubemap), Casing->Environment);
	ASSERT_NE(Sample->Cubemap, nullptr);
	EXPECT_EQ(Sample->FaceSize, FirstMap::ReflectionFaceSize);
	EXPECT_EQ(Sample->SampleFlags & CSF_SkipRefresh, 0u) << "a refresh of the level's cube maps takes it";

	// Of everything in the map, the crate alone is left out of the faces.
	ASSERT_EQ(Sample->HiddenActorNames.Num(), 1);
	INT Hidden = 0;
	for (AActor* A : Map.Level->Actors) Hidden += Sample->IsHiddenFromSample(A);
	EXPECT_EQ(Hidden, 1);
	EXPECT_TRUE(Sample->IsHiddenFromSample(Crate));
}

TEST_F(CoopMapCubemapFacesTest, TheSampleInRoomBTakesSixFacesDrawnOfTheRoomAroundIt)
{
	ACubemapSampleInfo* Sample = firstmapplay::FindActor<ACubemapSampleInfo>(Level);
	ASSERT_NE(nullptr, Sample);
	ASSERT_NE(nullptr, Sample->Cubemap);
	std::vector<DWORD> Before[UCubemap::NUM_FACES];
	for (INT f = 0; f < UCubemap::NUM_FACES; ++f) Before[f] = Texels(Sample->Cubemap->Faces[f]);

	FString Error;
	ASSERT_TRUE(appGenerateMapCubemaps(Level, Error)) << enginetest::Narrow(Error);
	std::vector<DWORD> After[UCubemap::NUM_FACES];
	for (INT f = 0; f < UCubemap::NUM_FACES; ++f)
	{
		SCOPED_TRACE(f);
		UTexture* Face = Sample->Cubemap->Faces[f];
		ASSERT_NE(nullptr, Face);
		EXPECT_EQ(Face->USize, FirstMap::ReflectionFaceSize);
		EXPECT_EQ(Face->Format, TEXFMT_RGBA8) << "a face that was plain stays plain";
		After[f] = Texels(Face);
		ASSERT_EQ(After[f].size(), static_cast<size_t>(FirstMap::ReflectionFaceSize * FirstMap::ReflectionFaceSize));
		EXPECT_NE(After[f], Before[f]) << "the face is drawn, not the pattern it was made with";
		// The room's walls, floor and ceiling, textured and lit, never one colour nor black.
		INT Distinct = 0, Dark = 0;
		std::vector<DWORD> Seen;
		for (DWORD T : After[f])
		{
			const DWORD RGB = T & 0xFFFFFFu;
			if (std::find(Seen.begin(), Seen.end(), RGB) == Seen.end())
			{
				Seen.push_back(RGB);
				++Distinct;
			}
			Dark += ((RGB >> 16) & 0xFF) < 8 && ((RGB >> 8) & 0xFF) < 8 && (RGB & 0xFF) < 8;
		}
		EXPECT_GT(Distinct, 8);
		EXPECT_LT(Dark * 4, static_cast<INT>(After[f].size())) << "the room is lit where the face looks";
	}
	// Up and down see the ceiling and the floor, which look nothing alike.
	EXPECT_NE(After[4], After[5]);

	// A second run draws the same faces: the drawing depends on nothing but the map.
	ASSERT_TRUE(appGenerateMapCubemaps(Level, Error)) << enginetest::Narrow(Error);
	for (INT f = 0; f < UCubemap::NUM_FACES; ++f) EXPECT_EQ(Texels(Sample->Cubemap->Faces[f]), After[f]) << f;
}
