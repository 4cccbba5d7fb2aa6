// The level information's answers as an actor: it is always the outside
// (zone 0, its own zone actor), the AI zones' keys, the objects it owns, and
// the door switches a loaded map drops when their mesh actor is missing.
#include "ActorTestFixtures.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/LevelInfo.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class AKeyRecordingZone : public AEAIZone
{
	DECLARE_CLASS(AKeyRecordingZone, AEAIZone, 0, EngineTest)
	std::vector<std::pair<INT, INT>> Pairs;
	void ZoneKeyPairChanged(INT A, INT B) override { Pairs.push_back({A, B}); }
};
IMPLEMENT_CLASS(AKeyRecordingZone)

// An object that says when it goes.
class UOwnedTestObject : public UObject
{
	DECLARE_BASE_CLASS(UOwnedTestObject, UObject, 0, EngineTest)
	explicit UOwnedTestObject(EInternal X) : UObject(X) {}
	~UOwnedTestObject() override { ++Gone; DestroyOnce(); }
	static INT Gone;
};
INT UOwnedTestObject::Gone = 0;
IMPLEMENT_CLASS(UOwnedTestObject)

TEST(LevelInfoHooks, TheLevelInformationIsAlwaysTheOutsideUnlessItIsGoing)
{
	FActorWorld W;
	AActor* Elsewhere = W.Spawn<AActor>();
	W.Info->Region = FPointRegion(Elsewhere, 12, 5);
	W.Info->SetZone(0, 1);
	EXPECT_EQ(W.Info->Region.Zone, W.Info);
	EXPECT_EQ(W.Info->Region.iLeaf, INDEX_NONE);
	EXPECT_EQ(W.Info->Region.ZoneNumber, 0);
	W.Info->Region = FPointRegion(Elsewhere, 12, 5);
	W.Info->ActorFlags1 |= AF1_PendingDestroy;
	W.Info->SetZone(1, 0);
	EXPECT_EQ(W.Info->Region.Zone, Elsewhere) << "a level information being destroyed keeps its region";
	W.Info->ActorFlags1 &= ~AF1_PendingDestroy;
}

TEST(LevelInfoHooks, AKeyIsFreeUnlessAZoneThatIsOnHoldsIt)
{
	FActorWorld W;
	EXPECT_TRUE(W.Info->ZoneKeyAllowed(7)) << "no AI zones";
	AKeyRecordingZone* First = W.Spawn<AKeyRecordingZone>();
	AKeyRecordingZone* Second = W.Spawn<AKeyRecordingZone>();
	W.Info->AIZones.AddItem(First);
	W.Info->AIZones.AddItem(nullptr);
	W.Info->AIZones.AddItem(Second);
	First->ActivationKeys.AddItem(7);
	Second->ActivationKeys.AddItem(9);
	struct FCase { const char* What; DWORD FirstFlags, SecondFlags; INT Key; UBOOL bAllowed; };
	const FCase Cases[] = {
		{"a zone that is on holds it", 0x1, 0, 7, 0},
		{"the zone that holds it is off", 0, 0x1, 7, 1},
		{"the second zone holds it and is on", 0, 0x1 | 0x2, 9, 0},
		{"no zone holds it", 0x1, 0x1, 8, 1},
		{"only other bits of the zone's word are set", 0x2, 0x2, 7, 1},
	};
	for (const FCase& C : Cases)
	{
		First->ZoneFlags = C.FirstFlags;
		Second->ZoneFlags = C.SecondFlags;
		EXPECT_EQ(W.Info->ZoneKeyAllowed(C.Key), C.bAllowed) << C.What;
	}
	W.Info->ZoneKeyPairChanged(3, 4);
	EXPECT_EQ(First->Pairs, (std::vector<std::pair<INT, INT>>{{3, 4}}));
	EXPECT_EQ(Second->Pairs, (std::vector<std::pair<INT, INT>>{{3, 4}}));
	AActor* Plain = W.Spawn<AActor>();
	EXPECT_TRUE(Plain->ZoneKeyAllowed(7)) << "an actor allows every key";
	W.Info->AIZones.Empty();
}

TEST(LevelInfoHooks, AnOwnedObjectGoesAndItsEntryStaysEmpty)
{
	FActorWorld W;
	UOwnedTestObject* Listed = worldtest::NewObject<UOwnedTestObject>();
	UOwnedTestObject* Other = worldtest::NewObject<UOwnedTestObject>();
	UOwnedTestObject* Unlisted = worldtest::NewObject<UOwnedTestObject>();
	W.Info->OwnedObjects.AddItem(Other);
	W.Info->OwnedObjects.AddItem(Listed);
	UOwnedTestObject::Gone = 0;
	W.Info->DestroyOwnedObject(Listed);
	EXPECT_EQ(UOwnedTestObject::Gone, 1);
	ASSERT_EQ(W.Info->OwnedObjects.Num(), 2) << "the list keeps its length";
	EXPECT_EQ(W.Info->OwnedObjects(0), Other);
	EXPECT_EQ(W.Info->OwnedObjects(1), nullptr);
	W.Info->DestroyOwnedObject(Unlisted);
	EXPECT_EQ(UOwnedTestObject::Gone, 2) << "an object the list does not hold goes all the same";
	EXPECT_EQ(W.Info->OwnedObjects.Num(), 2);
	W.Info->DestroyOwnedObject(nullptr);
	EXPECT_EQ(UOwnedTestObject::Gone, 2);
	W.Info->OwnedObjects.Empty();
	worldtest::DeleteObject(Other);
}

TEST(LevelInfoHooks, ALoadedMapDropsTheDoorSwitchesWithoutTheirMeshActor)
{
	FActorWorld W;
	AActor* MeshActor = W.Spawn<AActor>();
	const FName Keys[] = {FName(TEXT("DoorA")), FName(TEXT("Lost")), FName(TEXT("DoorB")), FName(TEXT("AlsoLost"))};
	for (INT i = 0; i < 4; ++i)
	{
		FNavDoorSwitch& S = W.Info->DoorSwitches(W.Info->DoorSwitches.Add());
		S.Key = Keys[i];
		S.NavMeshActor = i % 2 == 0 ? MeshActor : nullptr;
	}
	W.Info->PostLoad();
	ASSERT_EQ(W.Info->DoorSwitches.Num(), 2);
	EXPECT_EQ(W.Info->DoorSwitches(0).Key, Keys[0]);
	EXPECT_EQ(W.Info->DoorSwitches(1).Key, Keys[2]);
	W.Info->DoorSwitches.Empty();
}
