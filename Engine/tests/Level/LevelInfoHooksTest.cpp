// The level information's answers as an actor: it is always the outside
// (zone 0, its own zone actor), the AI zones' keys, the objects it owns, and
// the door switches a loaded map drops when their mesh actor is missing.
#include "ActorTestFixtures.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/GameLists.h"
#include "engine/Level/Weather.h"
#include "core/Base/CoreGlobals.h"
#include "core/Math/BSplineCurve.h"
#include "../World/WorldTestSupport.h"

#include "engine/Render/Streamer.h"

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
	// Static because the count is read after the objects are gone. It adds up over all instances,
	// so a test sets it to 0 before the calls it measures.
	static INT Gone;
};
INT UOwnedTestObject::Gone = 0;
IMPLEMENT_CLASS(UOwnedTestObject)

TEST(LevelInfoHooks, TheLevelInformationIsAlwaysTheOutsideUnlessItIsGoing)
{
	FActorWorld W;
	AActor* Elsewhere = W.Spawn<AActor>();
	// All three parts start out wrong (a foreign zone actor, leaf 12, zone number 5), so the
	// checks pass only if SetZone rewrites each of them.
	W.Info->Region = FPointRegion(Elsewhere, 12, 5);
	W.Info->SetZone(0, 1);
	EXPECT_EQ(W.Info->Region.Zone, W.Info);
	EXPECT_EQ(W.Info->Region.iLeaf, INDEX_NONE);
	EXPECT_EQ(W.Info->Region.ZoneNumber, 0);
	W.Info->Region = FPointRegion(Elsewhere, 12, 5);
	W.Info->ActorFlags1 |= AF1_PendingDestroy;
	W.Info->SetZone(1, 0);
	EXPECT_EQ(W.Info->Region.Zone, Elsewhere) << "a level information being destroyed keeps its region";
	// The flag was set by hand and nothing was destroyed, so it comes off again before W ends.
	W.Info->ActorFlags1 &= ~AF1_PendingDestroy;
}

TEST(LevelInfoHooks, AKeyIsFreeUnlessAZoneThatIsOnHoldsIt)
{
	FActorWorld W;
	EXPECT_TRUE(W.Info->ZoneKeyAllowed(7)) << "no AI zones";
	AKeyRecordingZone* First = W.Spawn<AKeyRecordingZone>();
	AKeyRecordingZone* Second = W.Spawn<AKeyRecordingZone>();
	W.Info->AIZones.AddItem(First);
	// The empty entry sits between the zones: the key query and the pair call both have to step
	// over it to reach Second.
	W.Info->AIZones.AddItem(nullptr);
	W.Info->AIZones.AddItem(Second);
	First->ActivationKeys.AddItem(7);
	Second->ActivationKeys.AddItem(9);
	// First holds key 7 and Second key 9 throughout; only the flags and the key asked for change.
	// Bit 0x1 alone means on: 0x1 | 0x2 still blocks key 9, while 0x2 by itself leaves key 7 free.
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
	// Both zones still carry 0x2 from the last row, so neither is on, yet both receive the pair:
	// passing it on does not depend on the on bit.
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
	// Listed stands at index 1, behind Other, so the checks below can tell an emptied entry from a
	// removed one.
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
	// Other is still listed here. The list is emptied before Other is deleted, so it never holds a
	// pointer to a deleted object.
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
		// Even entries get the mesh actor and odd ones none, so entries 0 and 2 survive and close
		// up to 0 and 1 in their old order.
		S.NavMeshActor = i % 2 == 0 ? MeshActor : nullptr;
	}
	W.Info->PostLoad();
	ASSERT_EQ(W.Info->DoorSwitches.Num(), 2);
	EXPECT_EQ(W.Info->DoorSwitches(0).Key, Keys[0]);
	EXPECT_EQ(W.Info->DoorSwitches(1).Key, Keys[2]);
	W.Info->DoorSwitches.Empty();
}

TEST(LevelInfoHooks, AnEditSwitchesTheStreamersOffAndAttachesTheWeather)
{
	FActorWorld W;
	// No holder: nothing to switch off.
	W.Info->OnPropertiesChanged();

	UStreamer* Holder = static_cast<UStreamer*>(UObject::ConstructObject(UStreamer::StaticClass(), GTransientPackage, NAME_None));
	// 0x3 has bits 0 and 1 set, 0x5 below has bits 0 and 2. Losing bit 0 leaves 0x2 and 0x4;
	// writing a plain 0 would fail the checks.
	Holder->bTextureStreaming = 0x3;
	Holder->bSMStreaming = 0x5;
	W.Info->Streamers = Holder;
	UWeather* Weather = static_cast<UWeather*>(UObject::ConstructObject(UWeather::StaticClass(), GTransientPackage, NAME_None));
	W.Info->Weather = Weather;
	W.Info->OnPropertiesChanged();
	EXPECT_EQ(Holder->bTextureStreaming, 0x2u) << "only bit 0 of each word is the switch";
	EXPECT_EQ(Holder->bSMStreaming, 0x4u);
	EXPECT_EQ(Weather->Owner, W.Info);
	EXPECT_EQ(Weather->Attached, 1);
	W.Info->Streamers = nullptr;
	W.Info->Weather = nullptr;
	worldtest::DeleteObject(Weather);
	worldtest::DeleteObject(Holder);
}

TEST(LevelInfoHooks, TheEditorMeasuresEachPatrolSplineOfTheGroups)
{
	FActorWorld W;
	UEPatrolInfo* Patrol = static_cast<UEPatrolInfo*>(UObject::ConstructObject(UEPatrolInfo::StaticClass(), GTransientPackage, NAME_None));
	// Slot 0: a straight spline of order 2 through four points 100 apart, so its
	// samples lie on the line and their spacing adds up to the line's length.
	FPatrolSlot& Line = Patrol->PatrolSlots[0];
	// Values[2] and Values[3] go in as the first two arguments of Init below: one less than the
	// number of control points, then the order.
	Line.Values[2] = 3;
	Line.Values[3] = 2;
	for (INT i = 0; i < 4; ++i) Line.ControlPoints.AddItem(FVector(100.f * i, 0.f, 0.f));
	FBSplineCurve Expected;
	Expected.Init(3, 2, Line.ControlPoints, 100);
	// Samples 0 and 99 are the two ends of the 100 taken. On a straight line their distance equals
	// the sum of the steps between neighbours.
	const FLOAT Length = (Expected.EvaluateSample(99) - Expected.EvaluateSample(0)).Size();
	// Slot 1: two control points are no spline; slot 2: a stored order no curve can have.
	FPatrolSlot& Short = Patrol->PatrolSlots[1];
	// A marker: any measurement of this slot would overwrite the 77.
	Short.Values[1] = 77;
	Short.ControlPoints.AddItem(FVector(0.f, 0.f, 0.f));
	Short.ControlPoints.AddItem(FVector(500.f, 0.f, 0.f));
	FPatrolSlot& Hostile = Patrol->PatrolSlots[2];
	Hostile.Values[2] = 2;
	Hostile.Values[3] = 0x7FFFFFFF;
	for (INT i = 0; i < 3; ++i) Hostile.ControlPoints.AddItem(FVector(0.f, 50.f * i, 0.f));

	FSplinePathGroup& Group = W.Info->SplinePathGroups(W.Info->SplinePathGroups.Add());
	// An empty patrol entry comes first, so the walk has to pass it to reach the real one.
	Group.Patrols.AddItem(nullptr);
	Group.Patrols.AddItem(Patrol);
	W.Info->PostLoad();
	EXPECT_EQ(Line.Values[1], 0) << "outside the editor nothing is measured";

	const UBOOL SavedEditor = GIsEditor;
	// GIsEditor is global, so it is switched on for this one call and put back before the checks
	// run.
	GIsEditor = 1;
	W.Info->PostLoad();
	GIsEditor = SavedEditor;
	// Guards the next check, which a length of 0 on both sides would also satisfy. What is stored
	// is a fifth of the length, cut to a whole number: 297 would give 59.
	EXPECT_GT(Length, 250.f);
	EXPECT_EQ(Line.Values[1], static_cast<INT>(Length * 0.2f));
	EXPECT_EQ(Short.Values[1], 77) << "two control points keep their length";
	EXPECT_EQ(Hostile.Values[1], 0) << "an impossible order measures an empty curve";
	W.Info->SplinePathGroups.Empty();
	worldtest::DeleteObject(Patrol);
}
