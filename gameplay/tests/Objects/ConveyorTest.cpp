// The conveyor's belt chain: the next triangle, loops and open chains, the
// predecessor found by scan and by the remembered walk, stored neighbours the
// mesh does not hold, and the spawn schedule.
#include "GameplayTestSupport.h"

#include "ai/NavMesh/NavMeshRecords.h"
#include "gameplay/Objects/Conveyor.h"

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
