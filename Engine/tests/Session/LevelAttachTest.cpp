// The last pass of play beginning: actors placed with an attach tag ride the
// first actor of that tag, and actors asked to rest on what lies below them
// take the floor as their base, each only under its own conditions.
#include "engine/Session/LevelBeginPlay.h"
#include "engine/Session/EngineEvents.h"
#include "engine/Level/PhysicsConstants.h"

#include "../Level/LevelRoomFixture.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

namespace
{
	class LevelAttachTest : public roomtest::LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			LevelRoomTest::SetUp();
			appInitEngineEventNames();
		}
		// A small cylinder 2 units above the room's floor (at -100).
		AActor* AddNearFloor(FLOAT X)
		{
			return AddActor(FVector(X, 0.f, -88.f), 5.f, 10.f, 0);
		}
	};
}

TEST_F(LevelAttachTest, AnActorRidesTheFirstLivingActorOfItsAttachTag)
{
	AActor* Gone = AddActor(FVector(-60, 0, 0), 10.f, 10.f, 0);
	AActor* Rider = AddActor(FVector(0, 0, 20), 5.f, 5.f, 0);
	AActor* First = AddActor(FVector(0, 0, 0), 10.f, 10.f, 0);
	AActor* Second = AddActor(FVector(40, 0, 0), 10.f, 10.f, 0);
	AActor* Unmatched = AddNearFloor(-40.f);
	const FName Lift(TEXT("Lift"));
	Gone->Tag = First->Tag = Second->Tag = Lift;
	Gone->ActorFlags1 |= AF1_PendingDestroy;
	// The rider carries the tag too: it is never its own base.
	Rider->Tag = Lift;
	Rider->AttachTag = Lift;
	// An attach tag that names nothing leaves the actor unbased, even when
	// it would otherwise rest on the floor below it.
	Unmatched->AttachTag = FName(TEXT("NoSuchTag"));
	Unmatched->bShouldBaseAtStartup = 1;
	Unmatched->ActorFlags3 |= AF3_CollideWorld;

	ASSERT_TRUE(appBeginLevelPlay(Level));

	EXPECT_EQ(First, Rider->Base);
	EXPECT_NE(INDEX_NONE, First->Attached.FindItemIndex(Rider));
	EXPECT_EQ(INDEX_NONE, Second->Attached.FindItemIndex(Rider));
	EXPECT_EQ(INDEX_NONE, Gone->Attached.FindItemIndex(Rider));
	// The rider keeps its place: its offset from the base is what it was placed at.
	roomtest::ExpectVector(Rider->RelativeLocation, FVector(0, 0, 20));
	EXPECT_EQ(nullptr, Unmatched->Base);
	EXPECT_EQ(0, (Info->LevelFlags & 0x20)) << "starting up is over once the actors are attached";
}

TEST_F(LevelAttachTest, OnlyActorsAskingToBaseAtStartUpFindTheFloorBelow)
{
	const struct
	{
		const char* What;
		UBOOL bBaseAtStartup;
		UBOOL bCollideWorld;
		BYTE Physics;
		bool bPresetBase;
		bool bWantFloor;
	} Cases[] = {
		{"standing still", 1, 1, PM_None, false, true},
		{"in the fourth mode", 1, 1, PM_Mode4, false, true},
		{"walking", 1, 1, PM_Walking, false, false},
		{"falling", 1, 1, PM_Falling, false, false},
		{"not asking", 0, 1, PM_None, false, false},
		{"not colliding with the world", 1, 0, PM_None, false, false},
		{"already based", 1, 1, PM_None, true, false},
	};
	AActor* Shelf = AddActor(FVector(0, 0, 60), 10.f, 10.f, 0);
	std::vector<AActor*> Actors;
	FLOAT X = -90.f;
	for (const auto& C : Cases)
	{
		AActor* A = AddNearFloor(X);
		X += 25.f;
		A->bShouldBaseAtStartup = C.bBaseAtStartup;
		if (C.bCollideWorld) A->ActorFlags3 |= AF3_CollideWorld;
		A->Physics = C.Physics;
		if (C.bPresetBase) A->SetBase(Shelf);
		Actors.push_back(A);
	}

	ASSERT_TRUE(appBeginLevelPlay(Level));

	for (size_t i = 0; i < Actors.size(); ++i)
	{
		const auto& C = Cases[i];
		AActor* Want = C.bWantFloor ? static_cast<AActor*>(Info) : (C.bPresetBase ? Shelf : nullptr);
		EXPECT_EQ(Want, Actors[i]->Base) << C.What;
	}
}

using maptest::LoadMapRoundTrip;
using maptest::Narrow;
using maptest::Wide;

TEST_F(LoadMapRoundTrip, AStoredAttachTagBasesItsActorWhenTheMapLoads)
{
	const FName Crate(TEXT("Crate"));
	FURL URL;
	URL.Map = Wide(WriteMap(TEXT("AttachMap"), 0, [&](maptest::FTestMap& Map) {
		ATestEventActor* Box = Map.Add<ATestEventActor>();
		Box->Tag = Crate;
		ATestEventActor* Rider = Map.Add<ATestEventActor>();
		Rider->Tag = FName(TEXT("Rider"));
		Rider->AttachTag = Crate;
		Rider->bShouldBaseAtStartup = 1;
	})).c_str();
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << Narrow(Error);
	ULevel* Level = Loaded->GetLevel();
	AActor* Box = nullptr;
	AActor* Rider = nullptr;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AActor* A = Level->Actors(i))
		{
			if (A->Tag == Crate) Box = A;
			if (A->Tag == FName(TEXT("Rider"))) Rider = A;
		}
	ASSERT_TRUE(Box && Rider);
	EXPECT_EQ(Crate, Rider->AttachTag);
	EXPECT_TRUE(Rider->bShouldBaseAtStartup);
	EXPECT_EQ(Box, Rider->Base);
	EXPECT_NE(INDEX_NONE, Box->Attached.FindItemIndex(Rider));
}
