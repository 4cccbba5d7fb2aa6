// What the AI sees of a gameplay object (the view test, the light by notice
// priority and distance, the line of sight), the light list it keeps, how it
// is carried by a pawn, and the damaged look the plain damage kinds give it.
#include "GameplayTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Objects/SmallGameplayClasses.h"

// A viewer whose view and line of sight the test decides.
class AGameplayTestViewer : public AActor
{
	DECLARE_CLASS(AGameplayTestViewer, AActor, 0, GameplayTest)
	UBOOL bInView = 1, bClearSight = 1;
	// The point asked about is ignored, so moving the viewer in a case changes the distance and
	// nothing else.
	INT CanSeePoint(const FVector&) override { return bInView; }
	INT HasLineOfSight(const FVector&, AActor*) override { return bClearSight; }
};
IMPLEMENT_CLASS(AGameplayTestViewer)

// An object lit as the test says.
class AGameplayTestLitObject : public AGameplayTestObject
{
	DECLARE_CLASS(AGameplayTestLitObject, AGameplayTestObject, 0, GameplayTest)
	FLOAT Light = 0.f;
	// Stands in for the light reading at any point, so a case needs no light actor and no level
	// lighting.
	FLOAT GetVisibilityAt(const FVector&) override { return Light; }
};
IMPLEMENT_CLASS(AGameplayTestLitObject)

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, AnObjectIsSeenByItsLightUnlessItsPriorityDecidesByDistance)
{
	struct FCase
	{
		const char* What;
		// '^' and 'R' let distance decide both ways: dark but near is seen, lit but far is not.
		// For 'B' beyond 300 the light still decides, so the far case is tried dark and lit.
		BYTE Priority;
		// The two fading cases bracket the cut: 255 times the factors must exceed 40, so the
		// combined factor drops through 40 / 255, about 0.157, between 1900 and 2000 units.
		FLOAT Light;
		FLOAT Distance;
		UBOOL bCheckLight;
		UBOOL bInView, bClearSight;
		// The sense is inverted: 1 means the viewer does not see the object, 0 means it does.
		INT Unseen;
	};
	// The game names no threshold of its own: light times the factors must exceed 40.
	const FCase Cases[] = {
		{"lit, near", 0, 255.f, 100.f, 1, 1, 1, 0},
		{"dark, near", 0, 0.f, 100.f, 1, 1, 1, 1},
		{"dark, the light not asked", 0, 0.f, 100.f, 0, 1, 1, 0},
		{"lit, out of view", 0, 255.f, 100.f, 1, 0, 1, 1},
		{"lit, behind a wall", 0, 255.f, 100.f, 1, 1, 0, 1},
		{"lit, fading with distance but bright enough", 0, 255.f, 1900.f, 1, 1, 1, 0},
		{"lit, faded past the threshold", 0, 255.f, 2000.f, 1, 1, 1, 1},
		{"'^' dark within 500", '^', 0.f, 400.f, 1, 1, 1, 0},
		{"'^' lit beyond 500", '^', 255.f, 600.f, 1, 1, 1, 1},
		{"'R' dark within 300", 'R', 0.f, 250.f, 1, 1, 1, 0},
		{"'R' lit beyond 300", 'R', 255.f, 350.f, 1, 1, 1, 1},
		{"'A' dark within 300", 'A', 0.f, 250.f, 1, 1, 1, 0},
		{"'B' dark beyond 300", 'B', 0.f, 350.f, 1, 1, 1, 1},
		{"'B' lit beyond 300", 'B', 255.f, 350.f, 1, 1, 1, 0},
		{"'^' near, yet behind a wall", '^', 0.f, 400.f, 1, 1, 0, 1},
	};
	AGameplayTestLitObject* O = static_cast<AGameplayTestLitObject*>(Place(AGameplayTestLitObject::StaticClass(), FVector(0, 0, 0)));
	O->LevelInfo = Patterns;
	AGameplayTestViewer* Viewer = static_cast<AGameplayTestViewer*>(Place(AGameplayTestViewer::StaticClass(), FVector(0, 0, 0)));
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		O->PriorityByte = Case.Priority;
		O->Light = Case.Light;
		// The distance is laid out from the target point rather than from Location, so the limits
		// of 300 and 500 hold wherever the object's box puts that point. One object and one viewer
		// serve the whole table, so each setting is written anew for every case.
		Viewer->Location = O->GetTargetPoint() + FVector(Case.Distance, 0, 0);
		Viewer->bInView = Case.bInView;
		Viewer->bClearSight = Case.bClearSight;
		EXPECT_EQ(O->IsUnseenBy(Viewer, 0, Case.bCheckLight), Case.Unseen);
	}
	// The light is not asked here, so the darkness left by the last case cannot be what makes the
	// answer 1.
	EXPECT_EQ(O->IsUnseenBy(nullptr, 0, 0), 1) << "nobody looking sees nothing";
}

TEST_F(GameplayRoomTest, TheLightListHandedToAnObjectReplacesTheLastOne)
{
	AGameplayTestObject* O = Object();
	TArray<INT> First, Second;
	for (INT V : {3, 1, 4}) First.AddItem(V);
	// The second list is shorter than the first: appending would leave four entries and
	// overwriting in place three, so a count of one proves replacement.
	Second.AddItem(9);
	O->StoreLightCache(11, First);
	O->StoreLightCache(12, Second);
	EXPECT_EQ(O->LightingCacheKey, 12);
	ASSERT_EQ(O->LightingCache.Num(), 1);
	EXPECT_EQ(O->LightingCache(0), 9);
}

TEST_F(GameplayRoomTest, AnObjectCarriedByAPawnSitsOnTheBoneAndOnlyTheCarriedKindsKeepTheirCollision)
{
	AEPawn* Carrier = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
	UStaticMesh* Shown = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
	UStaticMesh* Own = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
	struct FCase
	{
		BYTE Kind;
		UBOOL bMesh;
		UBOOL bCollides;
	};
	// Kinds 2 and 3 keep their collision, one with a mesh in the record and one without, so the
	// mesh has no say in it.
	const FCase Cases[] = {{0, 1, 0}, {1, 0, 0}, {2, 1, 1}, {3, 0, 1}, {4, 1, 0}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Kind);
		// Placed 50 and 20 units off the carrier; the relative location of zero expected below
		// shows that this offset is not carried over to the bone.
		AEAccessory* A = static_cast<AEAccessory*>(Place(AEAccessory::StaticClass(), FVector(50, 20, 0)));
		A->StaticMesh = Own;
		// Switched on before attaching, because finding it off afterwards proves something only if
		// it was on.
		A->SetCollision(1);
		FPawnAttachment Record;
		Record.Kind = Case.Kind;
		Record.Bone = FName(TEXT("B R Hand"));
		Record.DisplayObject = Case.bMesh ? Shown : nullptr;
		A->AttachToPawn(Carrier, Record);
		EXPECT_EQ(A->Owner, Carrier);
		EXPECT_EQ(A->Base, Carrier);
		EXPECT_EQ(A->AttachBoneName, FName(TEXT("B R Hand")));
		EXPECT_EQ(A->RelativeLocation, FVector(0, 0, 0));
		EXPECT_EQ(A->StaticMesh, Case.bMesh ? Shown : Own) << "without a mesh in the record the object keeps its own";
		EXPECT_EQ(A->HasFlag3(AF3_CollideActors), Case.bCollides);
		EXPECT_EQ(A->AccessoryAttachKind, Case.Kind);
	}
}

TEST_F(GameplayRoomTest, ThePlainDamageKindsGiveADestructibleObjectItsDamagedLook)
{
	struct FCase
	{
		BYTE Kind;
		DWORD DamageFlags;
		BYTE Look;
	};
	// The last row repeats kind 0 without the destructible flag: the kind alone does not change
	// the look.
	const FCase Cases[] = {
		{0, GDF_Destructible, 2}, {3, GDF_Destructible, 2}, {8, GDF_Destructible, 2},
		{1, GDF_Destructible, 0}, {4, GDF_Destructible, 0}, {0, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Kind);
		AGameplayTestObject* O = Object();
		O->DamageFlags = Case.DamageFlags;
		// A hit of 10 against 100 points does not use them up, so the look comes from damage and
		// not from destruction.
		O->HitPoints = O->InitialHitPoints = 100;
		O->ProcessDamage(10, Case.Kind, FVector(0, 0, 0), FVector(1, 0, 0));
		EXPECT_EQ(O->RenderGroup, Case.Look);
	}
}
