// The co-operative map's partition door as the game meets it: the map written
// with its navigation mesh and read back, the guard run frame by frame with
// his own walking physics and the door with its own motion. The guard's round
// crosses the partition, so he opens the shut door, waits until it stands
// open, walks through and lets it shut behind him; he never passes it shut.
#include "FirstMapPlay.h"
#include "MapCoop.h"
#include "MapNpcs.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshActor.h"
#include "game/Pawns/EAIPawn.h"
#include "gameplay/Objects/EBaseDoor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
	using namespace FirstMap;
	using firstmapplay::FindActor;
	using firstmapplay::FLoadedMap;

	class CoopMapDoorTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		bool IsCoop() const override { return true; }
	};

	// What one frame of play shows of the guard and the door.
	struct FFrame
	{
		FVector At;
		BYTE DoorState;
		FLOAT DoorZ;
	};

	std::vector<FFrame> Play(FLoadedMap& Map, AEBaseDoor* Door, INT Frames)
	{
		std::vector<FFrame> Track;
		for (INT i = 0; i < Frames; ++i)
		{
			Map.Step();
			Door->PerformPhysics(firstmapplay::Dt);
			Track.push_back({Map.Npc->Location, Door->DoorState, Door->Location.Z});
		}
		return Track;
	}

	bool West(const FVector& P) { return P.X < PartitionX; }

	// The corridor's gate begins open; the partition's door is the one that begins shut.
	AEBaseDoor* ShutDoor(ULevel* Level)
	{
		AEBaseDoor* Found = nullptr;
		for (AActor* A : Level->Actors)
			if (AEBaseDoor* D = Cast<AEBaseDoor>(A); D && D->DoorState == DS_Closed) Found = D;
		return Found;
	}
}

TEST_F(CoopMapDoorTest, TheGuardOpensThePartitionDoorOnHisRoundWalksThroughAndItShutsBehindHim)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Mind);
	AEBaseDoor* Door = ShutDoor(Map.Level);
	ASSERT_NE(nullptr, Door);
	const FLOAT ShutZ = Door->Location.Z;

	// The loaded mesh links the doorway's two triangles to this door.
	ANavMeshActor* Owner = FindActor<ANavMeshActor>(Map.Level);
	ASSERT_NE(nullptr, Owner);
	const UENavMesh* Mesh = Owner->NavMesh;
	ASSERT_NE(nullptr, Mesh);
	ASSERT_EQ(1, Mesh->DoorLinks.Num());
	EXPECT_EQ(Door, Mesh->DoorLinks(0).Door);

	constexpr INT Frames = 1500;
	const std::vector<FFrame> A = Play(Map, Door, Frames);
	ASSERT_FALSE(West(A.front().At)) << "the guard starts east of the partition";
	INT Crossings = 0, Opened = -1, ShutAgain = -1;
	for (INT i = 1; i < Frames; ++i)
	{
		if (A[i].DoorState == DS_Open && Opened < 0) Opened = i;
		if (Opened >= 0 && ShutAgain < 0 && A[i].DoorState == DS_Closed) ShutAgain = i;
		if (West(A[i].At) == West(A[i - 1].At)) continue;
		// North of the partition's end the room lies open.
		if (A[i].At.Y > PartitionEndY) continue;
		++Crossings;
		// He crosses in the doorway, with the door risen above his head.
		EXPECT_GT(A[i].At.Y, DoorwayMinY) << "frame " << i;
		EXPECT_LT(A[i].At.Y, DoorwayMaxY) << "frame " << i;
		EXPECT_EQ(DS_Open, A[i].DoorState) << "frame " << i;
		EXPECT_NEAR(ShutZ + PartitionDoorRise, A[i].DoorZ, 0.5f) << "frame " << i;
	}
	ASSERT_GE(Opened, 0) << "the guard never opened the door";
	EXPECT_GE(Crossings, 2) << "his round goes west through the door to his first stop and back east";
	EXPECT_GT(ShutAgain, Opened) << "the door shuts behind him";
	// He did go on to his first stop beyond the partition.
	FLOAT Nearest = 1e10f;
	for (const FFrame& F : A) Nearest = std::min(Nearest, (F.At - PatrolStops[0].Location).Size2D());
	EXPECT_LT(Nearest, Map.Npc->CollisionRadius);

	// A second load plays the same frames.
	FLoadedMap Again = Load();
	ASSERT_NE(nullptr, Again.Mind);
	AEBaseDoor* DoorAgain = ShutDoor(Again.Level);
	ASSERT_NE(nullptr, DoorAgain);
	const std::vector<FFrame> B = Play(Again, DoorAgain, Frames);
	for (INT i = 0; i < Frames; ++i)
	{
		ASSERT_EQ(A[i].At.X, B[i].At.X) << "frame " << i;
		ASSERT_EQ(A[i].At.Y, B[i].At.Y) << "frame " << i;
		ASSERT_EQ(A[i].DoorState, B[i].DoorState) << "frame " << i;
	}
}
