// Spawning into and destroying out of the real level in the box room.
#include "LevelRoomFixture.h"

using namespace worldtest;
using namespace roomtest;

namespace
{
	class LevelSpawnTest : public LevelRoomTest
	{
	protected:
		AActor* Defaults() { return reinterpret_cast<AActor*>(AActor::StaticClass()->GetDefaultObject()); }
	};
}

TEST_F(LevelSpawnTest, BadClassesAndUndeletableDefaultsAreRefused)
{
	const INT Count = Level->Actors.Num();
	EXPECT_EQ(nullptr, Level->SpawnActor(nullptr, NAME_None, FVector(0, 0, 0), FRotator()));
	EXPECT_EQ(nullptr, Level->SpawnActor(UPrimitive::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator()));
	ASSERT_NE(nullptr, Defaults());
	struct FCase { INT Word; DWORD Bit; };
	for (const FCase& C : {FCase{1, 0x1}, FCase{3, 0x100}})
	{
		DWORD& Word = C.Word == 1 ? Defaults()->ActorFlags1 : Defaults()->ActorFlags3;
		const DWORD Saved = Word;
		Word |= C.Bit;
		EXPECT_EQ(nullptr, Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator())) << C.Bit;
		Word = Saved;
	}
	EXPECT_EQ(Count, Level->Actors.Num());
}

TEST_F(LevelSpawnTest, SpawnedActorJoinsTheLevelWhereThereIsRoom)
{
	AActor* Template = AddActor(FVector(0, 0, 0), 10.f, 10.f, 0);
	Template->ActorFlags3 |= AF3_CollideWorld;
	const INT Count = Level->Actors.Num();

	// In the solid beyond a wall: no spot, nothing added.
	EXPECT_EQ(nullptr, Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(150, 0, 0), FRotator(), Template));
	EXPECT_EQ(Count, Level->Actors.Num());
	// The same place without the collision test: placed as asked.
	AActor* Forced = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(150, 0, 0), FRotator(), Template, 1);
	ASSERT_NE(nullptr, Forced);
	ExpectVector(Forced->Location, FVector(150, 0, 0));

	// Sunk into the floor: lifted onto it.
	AActor* Owner = AddActor(FVector(0, 50, 0), 5.f, 5.f, 0);
	AActor* A = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(0, 0, -95), FRotator(0, 100, 0), Template, 0, 0, Owner);
	ASSERT_NE(nullptr, A);
	EXPECT_EQ(Level, A->Level);
	EXPECT_EQ(Info, A->LevelInfo);
	EXPECT_EQ(Owner, A->Owner);
	EXPECT_EQ(100, A->Rotation.Yaw);
	EXPECT_GT(A->Location.Z, -90.f + 1e-3f);
	EXPECT_EQ(A, Level->Actors(Level->Actors.Num() - 1));
	EXPECT_EQ(!Level->TickParity, A->HasFlag1(AF1_TickParity));
}

TEST_F(LevelSpawnTest, DestroyDetachesAndQueuesForCleanup)
{
	AActor* Victim = AddActor(FVector(0, 0, 0), 10.f, 10.f, 1);
	AActor* Child = AddActor(FVector(0, 0, 5), 5.f, 5.f, 1);
	Child->Owner = Victim;
	Child->Touching.AddItem(Victim);
	Victim->Touching.AddItem(Child);
	AActor* Static = AddActor(FVector(0, 0, 0), 5.f, 5.f, 0);
	Static->ActorFlags1 |= 0x1;

	EXPECT_FALSE(Level->DestroyActor(Static));
	EXPECT_NE(INDEX_NONE, Level->FindActorIndex(Static));

	EXPECT_TRUE(Level->DestroyActor(Victim));
	EXPECT_TRUE(Victim->IsPendingDestroy());
	EXPECT_EQ(INDEX_NONE, Level->FindActorIndex(Victim));
	EXPECT_EQ(nullptr, Child->Owner);
	EXPECT_EQ(INDEX_NONE, Child->Touching.FindItemIndex(Victim));
	EXPECT_EQ(Victim, Level->FirstDeleted);
	// A second destruction is a no-op answering success.
	EXPECT_TRUE(Level->DestroyActor(Victim));
	EXPECT_EQ(nullptr, Victim->NextDeleted);

	Level->CleanupDestroyed(1);
	EXPECT_EQ(nullptr, Level->FirstDeleted);
}

// A level let go by hand while an actor it no longer lists still names it:
// the actor must find no level when it goes, not the freed one.
TEST_F(LevelSpawnTest, ALevelLetGoLeavesNoActorPointingAtIt)
{
	ULevel* Gone = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
	ULevel* Kept = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
	AActor* Unlisted = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
	AActor* Listed = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
	AActor* Elsewhere = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
	Unlisted->Level = Gone;
	Listed->Level = Gone;
	Gone->Actors.AddItem(Listed);
	Elsewhere->Level = Kept;
	delete Gone;
	EXPECT_EQ(nullptr, Unlisted->Level);
	EXPECT_EQ(nullptr, Listed->Level);
	EXPECT_EQ(Kept, Elsewhere->Level) << "only the level that went is forgotten";
	for (AActor* A : {Unlisted, Listed, Elsewhere}) delete A;
	delete Kept;
}
