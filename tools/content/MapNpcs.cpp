#include "MapNpcs.h"

#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

bool appPlaceFirstMapNpcs(ULevel* Level, FString& Error)
{
	AEAIPawn* Npc = Cast<AEAIPawn>(Level->SpawnActor(AEAIPawn::StaticClass(), NAME_None, FirstMap::NpcStart, FRotator(0, FirstMap::NpcYaw, 0)));
	if (!Npc)
	{
		Error = TEXT("the NPC in room B found no room");
		return false;
	}
	// A guard's eyes: a cone 70 degrees each side and 35 up and down, 2500 units deep,
	// its head turning 70 degrees either way; it walks at the pace of its locomotion types.
	Npc->NPCSightHalfAngleH = 70.f;
	Npc->NPCSightHalfAngleV = 35.f;
	Npc->NPCSightRadius = 2500.f;
	Npc->LookLimit = 70.f;
	Npc->WideLookYawLimit = 100.f;
	Npc->IdleAnim = FName(TEXT("Idle"));
	Npc->WalkAnim = FName(TEXT("Walk"));
	Npc->RunAnim = FName(TEXT("Run"));
	Npc->CrouchIdleAnim = FName(TEXT("CrouchIdle"));
	Npc->CrouchWalkAnim = FName(TEXT("CrouchWalk"));
	Npc->CrouchRunAnim = FName(TEXT("CrouchRun"));
	return true;
}
