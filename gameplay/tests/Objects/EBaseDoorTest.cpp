// The door's poses and side test, and a door in a level whose navigation
// mesh a door switch edits: the door is told to go back to its state, and
// the mesh's way through the doorway closes and opens with the switches.
#include "GameplayTestSupport.h"
#include "../../../ai/tests/NavMesh/NavMeshGrid.h"

#include "ai/NavMesh/NavMeshActor.h"
#include "gameplay/Objects/EBaseDoor.h"

using gameplaytest::GameplayRoomTest;

namespace
{
	void ExpectNear(const FVector& A, const FVector& B, const char* What)
	{
		EXPECT_NEAR(A.X, B.X, 0.01f) << What;
		EXPECT_NEAR(A.Y, B.Y, 0.01f) << What;
		EXPECT_NEAR(A.Z, B.Z, 0.01f) << What;
	}
}

TEST_F(GameplayRoomTest, ADoorJumpsBetweenItsClosedAndOpenPosesAndKnowsItsSides)
{
	AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
	EXPECT_TRUE(Door->HasFlag1(0x40000)) << "doors carry the door bit";
	Door->Rotation = FRotator(0, 16384, 0); // facing +Y
	Door->OpenOffset = FVector(40.f, 0.f, 0.f);
	Door->OpenRotation = FRotator(0, 8192, 0);
	Door->PostBeginPlay();
	EXPECT_EQ(Door->ClosedLocation, FVector(50.f, 0.f, 0.f));

	Door->SetDoorState(DS_Open, 1);
	ExpectNear(Door->Location, FVector(50.f, 40.f, 0.f), "the offset turns with the door");
	EXPECT_EQ(Door->Rotation.Yaw, 16384 + 8192);
	EXPECT_EQ(Door->DoorState, DS_Open);
	Door->SetDoorState(DS_Opening, 1);
	EXPECT_EQ(Door->Rotation.Yaw, 16384 + 8192) << "a moving state jumps nowhere";
	Door->ResetState();
	ExpectNear(Door->Location, FVector(50.f, 0.f, 0.f), "reset");
	EXPECT_EQ(Door->Rotation.Yaw, 16384);
	EXPECT_EQ(Door->DoorState, DS_Closed);

	struct FCase { FVector Point; BYTE Side; } const Cases[] = {
		{FVector(0.f, 10.f, 0.f), 2}, {FVector(100.f, 10.f, 0.f), 1}, {FVector(60.f, 99.f, 0.f), 1}, {FVector(40.f, -99.f, 0.f), 2}, {FVector(50.f, 0.f, 0.f), 1},
	};
	for (const FCase& C : Cases) EXPECT_EQ(Door->GetSide(C.Point, 1), C.Side) << C.Point.X << ", " << C.Point.Y;
}

TEST_F(GameplayRoomTest, ADoorSwitchClosesTheWayAndTellsTheOpenedDoorToGoBack)
{
	ANavMeshActor* Owner = static_cast<ANavMeshActor*>(Place(ANavMeshActor::StaticClass(), FVector(0.f, 0.f, 0.f)));
	UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
	navtest::FillGrid(*Mesh, 3, 1);
	Mesh->AltTriangles = Mesh->Triangles;
	Owner->TakeNavMesh(Mesh);
	AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(150.f, 50.f, 0.f)));
	Door->OpenRotation = FRotator(0, 16384, 0);
	Door->PostBeginPlay();

	// The doorway is the middle square; the door stands in it.
	FNavDoorSwitch Shut;
	Shut.Key = FName(TEXT("DoorwayShut"));
	Shut.NavMeshActor = Owner;
	for (INT t : {2, 3}) Shut.DisableTriangles.AddItem(t);
	FNavSwitchMove Move;
	Move.Actor = Door;
	Move.LocationB = FVector(500.f, 500.f, 0.f);
	Shut.Moves.AddItem(Move);
	FNavDoorSwitch Open = Shut;
	Open.Key = FName(TEXT("DoorwayOpen"));
	Open.DisableTriangles.Empty();
	for (INT t : {2, 3}) Open.EnableTriangles.AddItem(t);
	Info->DoorSwitches.AddItem(Shut);
	Info->DoorSwitches.AddItem(Open);
	auto WayThrough = [&] {
		TArray<INT> Corridor;
		Mesh->FindCoverPath(NAME_None, 0, 5, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
		return Corridor.Num() > 0;
	};

	Door->SetDoorState(DS_Open, 1);
	Info->ApplyDoorSwitch(FName(TEXT("DoorwayOpen")), 0);
	EXPECT_TRUE(WayThrough());
	EXPECT_EQ(Door->DoorState, DS_Closed) << "the switch tells the door to go back to its state";
	EXPECT_EQ(Door->ClosedLocation, Door->Location) << "a door is never moved to a switch's pose";

	Info->ApplyDoorSwitch(FName(TEXT("DoorwayShut")), 1);
	EXPECT_FALSE(WayThrough()) << "the shut doorway leaves no way across";
	Info->ApplyDoorSwitch(FName(TEXT("DoorwayOpen")), 0);
	EXPECT_TRUE(WayThrough());
	Owner->TakeNavMesh(nullptr);
	delete Mesh;
}
