// The cube-map sample an actor reflects: the nearest sample of its level,
// optionally only of its own zone; other actors never count, whatever their place.
#include "engine/Scene/CubemapSamples.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Info.h"
#include "../Level/LevelPlacedActor.h"
#include "../World/WorldTestSupport.h"
#include "../Render/RenderTestSupport.h"

#include "core/Base/CompactIndex.h"
#include "core/Object/UnProperty.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
	// A sample kind of a game's own still counts as a sample.
	class ADerivedTestCubemapSample : public ACubemapSampleInfo
	{
		DECLARE_CLASS(ADerivedTestCubemapSample, ACubemapSampleInfo, 0, EngineTest)
	};
}
IMPLEMENT_CLASS(ADerivedTestCubemapSample)

namespace
{
	class CubemapSamplesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Level = worldtest::NewObject<ULevel>();
			Info = worldtest::NewObject<ALevelInfo>();
			Info->Level = Level;
			Level->Actors.AddItem(Info);
		}
		void TearDown() override
		{
			// Actors in the level's list belong to the fixture and go first, the level info among
			// them; the list is emptied before the level is deleted so that it holds no dead
			// pointers. An actor made outside the list must be deleted by its test.
			for (AActor* A : Level->Actors) delete A;
			Level->Actors.Empty();
			delete Level;
		}
		template <class T> T* Place(const FVector& Location, BYTE Zone)
		{
			T* A = roomtest::PlaceActor<T>(Level, Info, Location);
			// The zone is written straight into the region, so the tests need no zone geometry.
			A->Region.ZoneNumber = Zone;
			return A;
		}

		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
	};
}

TEST_F(CubemapSamplesTest, TheNearestSampleWinsAndOnlySamplesCount)
{
	AActor* Viewer = Place<AActor>(FVector(0, 0, 0), 1);
	EXPECT_EQ(nullptr, appFindNearestCubemapSample(Viewer, 0)) << "a level without samples has none";
	// At distance 1 this actor is nearer than any sample placed below, so a search that ignored
	// the class would return it.
	Place<AInfo>(FVector(1, 0, 0), 1);
	ACubemapSampleInfo* Far = Place<ACubemapSampleInfo>(FVector(300, 0, 0), 1);
	// The distance is sqrt(40^2 + 30^2) = 50, against 300 and 350 for the other two.
	ACubemapSampleInfo* Near = Place<ACubemapSampleInfo>(FVector(0, -40, 30), 1);
	Place<ACubemapSampleInfo>(FVector(0, 0, -350), 1);
	EXPECT_EQ(Near, appFindNearestCubemapSample(Viewer, 0));
	// Now 400 away, it falls behind both others, and the one at 300 wins.
	Near->Location = FVector(0, 0, 400);
	EXPECT_EQ(Far, appFindNearestCubemapSample(Viewer, 0)) << "the distance is taken afresh on every call";
	ADerivedTestCubemapSample* Derived = Place<ADerivedTestCubemapSample>(FVector(0, 5, 0), 1);
	EXPECT_EQ(Derived, appFindNearestCubemapSample(Viewer, 0));
}

TEST_F(CubemapSamplesTest, TheFirstOfEquallyNearSamplesWins)
{
	AActor* Viewer = Place<AActor>(FVector(10, 10, 10), 1);
	// All three samples are exactly 50 from the viewer along one axis: 60 - 10 here, 10 - (-40)
	// for the others. The squares are exact in floats, so the tie is real, and a later sample must
	// be strictly nearer to replace an earlier one.
	ACubemapSampleInfo* First = Place<ACubemapSampleInfo>(FVector(10, 10, 60), 1);
	Place<ACubemapSampleInfo>(FVector(10, -40, 10), 1);
	Place<ACubemapSampleInfo>(FVector(-40, 10, 10), 1);
	EXPECT_EQ(First, appFindNearestCubemapSample(Viewer, 0));
}

TEST_F(CubemapSamplesTest, TheSameZoneFlagPassesOverNearerSamplesOfOtherZones)
{
	AActor* Viewer = Place<AActor>(FVector(0, 0, 0), 2);
	ACubemapSampleInfo* OtherZone = Place<ACubemapSampleInfo>(FVector(10, 0, 0), 3);
	// Fifty times farther than the other sample, so only the zone flag can make it win.
	ACubemapSampleInfo* OwnZone = Place<ACubemapSampleInfo>(FVector(500, 0, 0), 2);
	EXPECT_EQ(OtherZone, appFindNearestCubemapSample(Viewer, 0));
	EXPECT_EQ(OwnZone, appFindNearestCubemapSample(Viewer, 1));
	// After this neither sample is in the viewer's zone 2.
	OwnZone->Region.ZoneNumber = 4;
	EXPECT_EQ(nullptr, appFindNearestCubemapSample(Viewer, 1)) << "no sample in the zone: none, not one of another zone";
}

TEST_F(CubemapSamplesTest, ASampleAtNoRealPlaceDoesNotHideTheOthers)
{
	AActor* Viewer = Place<AActor>(FVector(0, 0, 0), 1);
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	// Placed ahead of the real sample on purpose. A distance taken from NaN is NaN, and 900 < NaN
	// is false, so a search that accepted its first candidate unconditionally would never let go
	// of it.
	Place<ACubemapSampleInfo>(FVector(NaN, 0, 0), 1);
	ACubemapSampleInfo* Real = Place<ACubemapSampleInfo>(FVector(900, 0, 0), 1);
	EXPECT_EQ(Real, appFindNearestCubemapSample(Viewer, 0));
}

TEST_F(CubemapSamplesTest, AnActorOutsideAnyLevelHasNoSample)
{
	// A sample does exist, so the null answers below come from the actor and not from an empty
	// level.
	Place<ACubemapSampleInfo>(FVector(0, 0, 0), 0);
	AActor* Loose = worldtest::NewObject<AActor>();
	EXPECT_EQ(nullptr, appFindNearestCubemapSample(Loose, 0));
	EXPECT_EQ(nullptr, appFindNearestCubemapSample(nullptr, 1));
	// It was never put in the level's list, so TearDown would not free it.
	delete Loose;
}

TEST_F(CubemapSamplesTest, ASampleHidesTheActorsItNames)
{
	// All three share one place, which leaves the name as the only thing that can tell the hidden
	// actor from the other.
	ACubemapSampleInfo* Sample = Place<ACubemapSampleInfo>(FVector(0, 0, 0), 1);
	AActor* Named = Place<AActor>(FVector(0, 0, 0), 1);
	AActor* Other = Place<AActor>(FVector(0, 0, 0), 1);
	EXPECT_FALSE(Sample->IsHiddenFromSample(Named)) << "an empty list hides nothing";
	Sample->HiddenActorNames.AddItem(Named->GetFName());
	EXPECT_TRUE(Sample->IsHiddenFromSample(Named));
	EXPECT_FALSE(Sample->IsHiddenFromSample(Other));
	EXPECT_FALSE(Sample->IsHiddenFromSample(nullptr));
}

// The names a sample hides are stored with it and come back; a stored list whose count runs past what
// the bytes hold is refused with the list left empty. The sample's class object carries the flags of
// every native class object and keeps its defaults, from which placed samples are made.
TEST(CubemapSampleStore, TheHiddenNamesComeBackAndADamagedListIsRefused)
{
	UPackage* Package = rendertest::TestPackage();
	ACubemapSampleInfo* Sample = rendertest::Make<ACubemapSampleInfo>(TEXT("Store_Sample"), Package);
	Sample->SetFlags(OF_Standalone);
	Sample->HiddenActorNames.AddItem(FName(TEXT("ReflectingCrate")));
	Sample->HiddenActorNames.AddItem(FName(TEXT("GlassPane")));
	Sample->FaceSize = 16;
	TArray<UObject*> Objects;
	Objects.AddItem(Sample);
	ASSERT_TRUE(rendertest::ReloadPackage(Package, Objects));
	// Looked up afresh by name after the reload, and the old pointer is not used again, so the
	// values checked are those that were stored.
	ACubemapSampleInfo* Back = FindObject<ACubemapSampleInfo>(Package, TEXT("Store_Sample"));
	ASSERT_NE(Back, nullptr);
	ASSERT_EQ(Back->HiddenActorNames.Num(), 2);
	EXPECT_EQ(Back->HiddenActorNames(0), FName(TEXT("ReflectingCrate")));
	EXPECT_EQ(Back->HiddenActorNames(1), FName(TEXT("GlassPane")));
	EXPECT_EQ(Back->FaceSize, 16);

	// A list whose count tells of more names than there are bytes left.
	UClass* Class = ACubemapSampleInfo::StaticClass();
	UProperty* List = Class->FindProperty(TEXT("HiddenActorNames"));
	ASSERT_NE(List, nullptr) << "the list is a stored member";
	TArray<BYTE> Lying;
	FMemoryWriter Writer(Lying);
	Writer.ArIsSaving = 1;
	// A single name follows this count. Even at one byte a name, a thousand would need 1000 bytes,
	// far more than the buffer holds.
	INT Count = 1000;
	appSerializeCompactIndex(Writer, Count);
	FName One(TEXT("GlassPane"));
	Writer << One;
	ACubemapSampleInfo* Refused = worldtest::NewObject<ACubemapSampleInfo>();
	// An entry is put in first so that the empty list at the end proves it was cleared, not merely
	// never filled.
	Refused->HiddenActorNames.AddItem(FName(TEXT("Kept")));
	FMemoryReader Reader(Lying);
	Reader.ArIsLoading = 1;
	// The size passed is the buffer's true length; only the count inside it is false.
	List->SerializeValue(Reader, &Refused->HiddenActorNames, Lying.Num());
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Refused->HiddenActorNames.Num(), 0);

	// Masking and comparing with the same mask demands every one of its bits; a test for non-zero
	// would pass with just one. Other flags may be set freely.
	EXPECT_EQ(Class->GetFlags() & 0x4084004u, 0x4084004u);
	EXPECT_NE(Class->GetDefaultObject(), nullptr) << "placed samples are made from the class's defaults";
	delete Refused;
	delete Back;
}
