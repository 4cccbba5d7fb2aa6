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

AEBaseDoor* appPlaceRisingDoor(UObject* Package, ULevel* Level, const TCHAR* Name, const FVector& At, const FVector& HalfSize, FColor Color,
	FLOAT Rise, FLOAT MoveTime, FString& Error)
{
	UStaticMesh* Mesh = appBuildBoxMesh(Package, Name, HalfSize, Color, Error);
	if (!Mesh) return nullptr;
	AEBaseDoor* Door = Cast<AEBaseDoor>(Level->SpawnActor(AEBaseDoor::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
	if (!Door)
	{
		Error = FString::Printf(TEXT("the door %s found no room"), Name);
		return nullptr;
	}
	Door->StaticMesh = Mesh;
	Door->SetDrawType(DrawAsStaticMesh);
	Door->ColType = BlocksEveryChannel;
	appApplyCollisionPreset(Door->ColType, Door->ChannelResponse);
	Door->SetCollision(1);
	// It may rise into a solid ceiling: the world does not stop it.
	Door->ActorFlags3 &= ~AF3_CollideWorld;
	Door->OpenOffset = FVector(0.f, 0.f, Rise);
	Door->MoveTime = MoveTime;
	Door->DoorOptions |= DO_CanOpen;
	return Door;
}

bool appPlaceFirstMapDoor(UObject* Package, ULevel* Level, FString& Error)
{
	AEBaseDoor* Gate = appPlaceRisingDoor(Package, Level, TEXT("CorridorGate"), FirstMap::CorridorGate, FirstMap::CorridorGateHalfSize,
		FColor(70, 80, 96), 2.f * FirstMap::CorridorGateHalfSize.Z + 8.f, FirstMap::CorridorGateMoveTime, Error);
	if (!Gate) return false;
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

bool appHasShutNpcDoor(ULevel* Level)
{
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AEBaseDoor* Door = Cast<AEBaseDoor>(Level->Actors(i)); Door && Door->DoorState != DS_Open && (Door->DoorOptions & DO_CanOpen)) return true;
	return false;
}

void appBeginFirstMapDoors(ULevel* Level)
{
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AEBaseDoor* Door = Cast<AEBaseDoor>(Level->Actors(i))) Door->PostBeginPlay();
}
