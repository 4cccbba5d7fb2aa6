// The corridor's gate: a box mesh of its own, placed shut (where its closed
// pose is taken at begin play) and marked to begin open. Its collision
// comes from the mesh's triangles, like the crates'; it passes through the
// world's ceiling as it rises.
#include "MapDoor.h"
#include "MapStaticMeshes.h"
#include "MapNavMesh.h"

#include "core/Object/UnObject.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/EBaseDoor.h"

bool appPlaceFirstMapDoor(UObject* Package, ULevel* Level, FString& Error)
{
	UStaticMesh* Mesh = appBuildBoxMesh(Package, TEXT("CorridorGate"), FirstMap::CorridorGateHalfSize, FColor(70, 80, 96), Error);
	if (!Mesh) return false;
	AEBaseDoor* Gate = Cast<AEBaseDoor>(Level->SpawnActor(AEBaseDoor::StaticClass(), NAME_None, FirstMap::CorridorGate, FRotator(0, 0, 0)));
	if (!Gate)
	{
		Error = TEXT("the corridor gate found no room");
		return false;
	}
	Gate->StaticMesh = Mesh;
	Gate->SetDrawType(DrawAsStaticMesh);
	Gate->ColType = BlocksEveryChannel;
	appApplyCollisionPreset(Gate->ColType, Gate->ChannelResponse);
	Gate->SetCollision(1);
	// It rises into the solid ceiling: the world does not stop it.
	Gate->ActorFlags3 &= ~AF3_CollideWorld;
	Gate->OpenOffset = FVector(0.f, 0.f, 2.f * FirstMap::CorridorGateHalfSize.Z + 8.f);
	Gate->MoveTime = FirstMap::CorridorGateMoveTime;
	Gate->DoorOptions |= DO_CanOpen;
	Gate->DoorState = DS_Open;
	Gate->OpenedDoorSwitch = FName(FirstMap::CorridorOpenSwitch);
	Gate->ClosingDoorSwitch = FName(FirstMap::CorridorShutSwitch);
	return true;
}

void appPoseFirstMapDoorsForBuild(ULevel* Level, bool Open)
{
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AEBaseDoor* Door = Cast<AEBaseDoor>(Level->Actors(i));
		if (!Door || Door->DoorState != DS_Open) continue;
		if (Open)
		{
			Door->ClosedLocation = Door->Location;
			Door->ClosedRotation = Door->Rotation;
			Door->SetDoorState(DS_Open, Door->InitialSide);
		}
		else
		{
			Door->SetDoorState(DS_Closed, 0);
			// Play begins it open again.
			Door->DoorState = DS_Open;
		}
	}
}

void appBeginFirstMapDoors(ULevel* Level)
{
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AEBaseDoor* Door = Cast<AEBaseDoor>(Level->Actors(i))) Door->PostBeginPlay();
}
