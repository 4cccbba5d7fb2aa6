// The first map's cube-map sample as the game loads it: one sample inside room
// B's reflecting crate, taking the reflection the crate's casing shows, and
// leaving out the crate alone (by its stored name) when the rooms are drawn from it.
#include "FirstMapPlay.h"
#include "MapReflections.h"

#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Scene/CubemapSamples.h"

namespace
{
	class FirstMapCubemapSampleTest : public firstmapplay::FirstMapPlayTest
	{
	};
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
