// The conveyor's belt chain: the next triangle, loops and open chains, the
// predecessor found by scan and by the remembered walk, stored neighbours the
// mesh does not hold, and the spawn schedule.
#include "GameplayTestSupport.h"

#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "core/Object/UnClass.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "gameplay/Objects/Conveyor.h"

#include <cmath>

#include <vector>

using gameplaytest::GameplayRoomTest;

namespace
{
	// A belt whose triangle i names Next[i] as its only neighbour (on the second edge, the first left empty).
	TArray<FNavTriangle> Belt(const std::vector<INT>& Next)
	{
		TArray<FNavTriangle> Out;
		for (INT N : Next)
		{
			FNavTriangle T;
			T.N[1] = N;
			Out.AddItem(T);
		}
		return Out;
	}
}

// The belt's walks read only the mesh; the conveyor is placed as a map holds it.
class ConveyorTest : public GameplayRoomTest
{
protected:
	AEConveyor* Conveyor() { return static_cast<AEConveyor*>(Place(AEConveyor::StaticClass(), FVector(0, 0, 0))); }

	// A belt on the room's floor (z -100) along +X: three squares of 50 from x -75 to 75, y -25 to 25,
	// each cut into triangles 2i (its -Y and -X corner) and 2i + 1, chained 0 -> 1 -> ... -> 5; the last
	// two turn on each other (a tail running into a loop) unless the chain ends at 5.
	AVolume* BeltVolume(UBOOL bEnds = 0)
	{
		UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
		for (INT i = 0; i <= 3; ++i)
		{
			Mesh->Vertices.AddItem(FVector(-75.f + 50.f * i, -25.f, -100.f));
			Mesh->Vertices.AddItem(FVector(-75.f + 50.f * i, 25.f, -100.f));
		}
		for (INT i = 0; i < 3; ++i)
		{
			const INT V = 2 * i, W = 2 * i + 1, V1 = 2 * i + 2, W1 = 2 * i + 3;
			FNavTriangle A, B;
			A.V[0] = V; A.V[1] = V1; A.V[2] = W;
			A.N[0] = 2 * i + 1;
			B.V[0] = V1; B.V[1] = W1; B.V[2] = W;
			B.N[0] = i < 2 ? 2 * i + 2 : bEnds ? -1 : 4;
			Mesh->Triangles.AddItem(A);
			Mesh->Triangles.AddItem(B);
		}
		Mesh->TableSize = UENavMesh::TableBytesFor(Mesh->Triangles.Num());
		AVolume* Volume = static_cast<AVolume*>(Place(AVolume::StaticClass(), FVector(0, 0, -80)));
		Volume->NavMesh = Mesh;
		return Volume;
	}
	// A belt conveyor hanging over the middle of the belt.
	AEConveyor* BeltConveyor(AVolume* Belt)
	{
		AEConveyor* C = Conveyor();
		C->BeltVolume = Belt;
		C->BeltSpeed = 100.f;
		return C;
	}
	static void EnterState(AActor* A, const TCHAR* State)
	{
		A->CreateStateFrame();
		A->GetStateFrame()->StateNode = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(State)));
	}
};

TEST_F(ConveyorTest, LoopsOpenChainsAndPredecessors)
{
	struct FCase
	{
		const char* What;
		std::vector<INT> Next;
		INT From;
		UBOOL bGoesOn, bLoop;
		INT ScanPredecessor, LoopPredecessor;
	};
	const FCase Cases[] = {
		{"a closed loop", {1, 2, 0}, 0, 1, 1, 2, 2},
		{"inside a loop", {1, 2, 0}, 1, 1, 1, 0, 0},
		{"the start of an open chain", {1, 2, -1}, 0, 0, 0, -1, -1},
		{"the end of an open chain", {1, 2, -1}, 2, 0, 0, 1, -1},
		{"a tail running into a loop", {1, 2, 1}, 0, 1, 0, -1, -1},
		{"a neighbour outside the mesh", {1, 7, 0}, 0, 0, 0, 2, -1},
		{"a negative neighbour other than none", {1, -5, 0}, 0, 0, 0, 2, -1},
		{"no triangle", {1, 0}, -1, 0, 0, -1, -1},
		{"a triangle beyond the mesh", {1, 0}, 9, 0, 0, -1, -1},
	};
	for (const FCase& C : Cases)
	{
		const TArray<FNavTriangle> Tris = Belt(C.Next);
		UBOOL bLoop = 7;
		EXPECT_EQ(AEConveyor::IsLoopOrLong(Tris, C.From, bLoop), C.bGoesOn) << C.What;
		EXPECT_EQ(bLoop, C.bLoop) << C.What;
		EXPECT_EQ(AEConveyor::FindPredecessorScan(Tris, C.From), C.ScanPredecessor) << C.What;
		EXPECT_EQ(Conveyor()->FindPredecessorCached(Tris, C.From), C.LoopPredecessor) << C.What;
	}
	// The first named neighbour leads, whichever edge it is on.
	TArray<FNavTriangle> Tris = Belt({-1, -1, -1});
	Tris(0).N[0] = -1;
	Tris(0).N[1] = 2;
	Tris(0).N[2] = 1;
	EXPECT_EQ(AEConveyor::NextTriangle(Tris, 0), 2);
}

TEST_F(ConveyorTest, TheLastFourPredecessorsAreRememberedInTurn)
{
	// A loop of six: 0 -> 1 -> ... -> 5 -> 0.
	const TArray<FNavTriangle> Loop = Belt({1, 2, 3, 4, 5, 0});
	AEConveyor* Belt6 = Conveyor();
	for (INT T = 0; T < 5; ++T) EXPECT_EQ(Belt6->FindPredecessorCached(Loop, T), (T + 5) % 6);
	// Five asked: the fifth overwrote the first slot.
	EXPECT_EQ(Belt6->PredecessorCache[0].Triangle, 4);
	EXPECT_EQ(Belt6->PredecessorCache[1].Triangle, 1);
	EXPECT_EQ(Belt6->CacheNext, 1);
	// A remembered answer comes without a walk: a mesh that lost its loop still answers for it.
	const TArray<FNavTriangle> Broken = Belt({-1, -1, -1, -1, -1, -1});
	EXPECT_EQ(Belt6->FindPredecessorCached(Broken, 2), 1);
	EXPECT_EQ(Belt6->FindPredecessorCached(Broken, 0), -1) << "forgotten, and not found again on a broken chain";
	// A stored slot number out of range is written from the first slot.
	Belt6->CacheNext = 99;
	EXPECT_EQ(Belt6->FindPredecessorCached(Loop, 5), 4);
	EXPECT_EQ(Belt6->PredecessorCache[0].Triangle, 5);
	EXPECT_EQ(Belt6->CacheNext, 1);
}

TEST_F(ConveyorTest, SpawnsComeAtTheIntervalsUpToTheMaximum)
{
	AEConveyor* Spawner = Conveyor();
	Spawner->SpawnInterval = 2.f;
	Spawner->MaxSpawned = 3;
	Spawner->SpawnStartTime = 10.f;
	Spawner->SpawnClass = AEGameplayObject::StaticClass();
	struct FCase { FLOAT Time; INT Spawned; UBOOL bDue; } const Cases[] = {
		{10.f, 0, 0}, {10.01f, 0, 1}, {12.f, 1, 0}, {12.01f, 1, 1}, {14.01f, 2, 1}, {100.f, 3, 0},
	};
	for (const FCase& C : Cases)
	{
		Spawner->SpawnCount = C.Spawned;
		EXPECT_EQ(Spawner->IsSpawnDue(C.Time), C.bDue) << C.Time << " with " << C.Spawned;
	}
	Spawner->SpawnCount = 0;
	Spawner->SpawnClass = nullptr;
	EXPECT_FALSE(Spawner->IsSpawnDue(50.f)) << "nothing to spawn";
}

TEST_F(ConveyorTest, TheBeltCarriesWhatIsInsideItAlongItsChainUntilTheChainEnds)
{
	struct FCase
	{
		const char* What;
		FVector At;
		UBOOL bEnds;
		UBOOL bPawn;
		DWORD Flags;
		const TCHAR* State;
		UBOOL bInside;
		UBOOL bMoves;
	};
	const FCase Cases[] = {
		{"a crate in the middle", FVector(-10, 10, -90), 0, 0, 0, nullptr, 1, 1},
		{"a crate on the first triangle: steered by the second's way in and out", FVector(-70, -20, -90), 0, 0, 0, nullptr, 1, 1},
		{"a crate on a chain that ends somewhere ahead", FVector(-10, 10, -90), 1, 0, 0, nullptr, 1, 0},
		{"a crate off the belt", FVector(-90, 0, -90), 0, 0, 0, nullptr, 1, 0},
		{"a crate the volume does not hold", FVector(-10, 10, -90), 0, 0, 0, nullptr, 0, 0},
		{"a pawn, pawns not carried", FVector(-10, 10, -90), 0, 1, 0, nullptr, 1, 0},
		{"a pawn, pawns carried", FVector(-10, 10, -90), 0, 1, CVF_CarryPawns, nullptr, 1, 1},
		{"a crate, the conveyor off", FVector(-10, 10, -90), 0, 0, 0, TEXT("s_Off"), 1, 0},
		{"a crate, the conveyor on", FVector(-10, 10, -90), 0, 0, 0, TEXT("s_On"), 1, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AVolume* Belt = BeltVolume(C.bEnds);
		AEConveyor* Carrier = BeltConveyor(Belt);
		Carrier->ConveyorFlags = C.Flags | CVF_InitialPlaced;
		if (C.State) EnterState(Carrier, C.State);
		AActor* Load = Place(AEGameplayObject::StaticClass(), C.At);
		if (C.bPawn) Load->ActorFlags2 |= AF2_IsPawn;
		Load->SetCollisionSize(5.f, 5.f);
		const FRotator Facing(0, 4000, 0);
		Load->Rotation = Facing;
		if (C.bInside) Belt->Touching.AddItem(Load);
		const FVector Before = Load->Location;
		Carrier->Tick(0.1f, 0);
		const FVector Moved = Load->Location - Before;
		if (C.bMoves)
		{
			EXPECT_NEAR(Moved.Size(), 10.f, 0.5f) << "speed 100 for a tenth of a second";
			EXPECT_GT(Moved.X, 8.f) << "along the belt";
			EXPECT_NEAR(Moved.Z, 0.f, 0.01f);
		}
		else
			EXPECT_LT(Moved.Size(), 0.01f);
		// Flat belts and pawns keep their heading (the turn towards the floor's rotation may round by a unit).
		EXPECT_NEAR(Load->Rotation.Yaw, Facing.Yaw, 2);
		EXPECT_NEAR(Load->Rotation.Pitch, 0, 2);
		EXPECT_NEAR(Load->Rotation.Roll, 0, 2);
	}
}

TEST_F(ConveyorTest, InitialActorsArePlacedOnceAndSpawnsLandOnTheBeltBelow)
{
	AVolume* Belt = BeltVolume();
	AEConveyor* Carrier = BeltConveyor(Belt);
	Carrier->BeltSpeed = 0.f;
	AActor* First = Place(AEGameplayObject::StaticClass(), FVector(60, -60, 60));
	First->SetCollisionSize(5.f, 5.f);
	Carrier->InitialActors.AddItem(First);
	Carrier->SpawnClass = AEGameplayObject::StaticClass();
	Carrier->SpawnInterval = 1.f;
	Carrier->MaxSpawned = 1;
	Level->TimeSeconds = 0.5;
	const auto Spawns = [&] {
		TArray<AActor*> Out;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && A->Owner == Carrier && A->GetClass() == AEGameplayObject::StaticClass()) Out.AddItem(A);
		return Out;
	};

	Carrier->Tick(0.1f, 0);
	EXPECT_TRUE(Carrier->ConveyorFlags & CVF_InitialPlaced);
	EXPECT_NEAR(First->Location.X, 0.f, 0.01f) << "set where the conveyor's downward trace met the floor";
	EXPECT_LT(First->Location.Z, -80.f);
	EXPECT_EQ(Carrier->SpawnCount, 1);
	ASSERT_EQ(Spawns().Num(), 1);
	EXPECT_LT(Spawns()(0)->Location.Z, -80.f) << "set on the floor below the conveyor";

	// Placed once: moved away, it stays; and the one allowed spawn is not repeated.
	Level->FarMoveActor(First, FVector(60, -60, 60));
	Level->TimeSeconds = 5.0;
	Carrier->Tick(0.1f, 0);
	EXPECT_NEAR(First->Location.X, 60.f, 0.01f);
	EXPECT_EQ(Carrier->SpawnCount, 1);
	EXPECT_EQ(Spawns().Num(), 1);
}

TEST_F(ConveyorTest, ARotationLiesOnASlopedFloorAndStaysOnALevelOne)
{
	AActor* A = Conveyor();
	const FRotator Heading(0, 0, 0);
	EXPECT_EQ(A->AlignRotationToFloor(FVector(0, 0, 1), FRotator(100, 2000, 300)), FRotator(100, 2000, 300)) << "a level floor";
	EXPECT_EQ(A->AlignRotationToFloor(FVector(0, 0.2f, 0.98f), FRotator(100, 2000, 300)), FRotator(100, 2000, 300)) << "nearly level";
	EXPECT_EQ(A->AlignRotationToFloor(FVector(0, 0, 0), Heading), Heading) << "no normal";

	// Rising towards +X at 45 degrees: the heading climbs the slope.
	const FLOAT H = std::sqrt(0.5f);
	const FVector Up = A->AlignRotationToFloor(FVector(-H, 0, H), Heading).Vector();
	EXPECT_NEAR(Up.X, H, 0.01f);
	EXPECT_NEAR(Up.Z, H, 0.01f);
	// Tilted across the heading: the heading stays level and the rotation rolls by the slope's angle.
	const FRotator Across = A->AlignRotationToFloor(FVector(0, -0.6f, 0.8f), Heading);
	EXPECT_NEAR(Across.Vector().X, 1.f, 0.01f);
	EXPECT_NEAR(std::abs(static_cast<FLOAT>(Across.Roll)), 65536.f * std::atan2(0.6f, 0.8f) / (2.f * 3.14159265f), 40.f);
}
