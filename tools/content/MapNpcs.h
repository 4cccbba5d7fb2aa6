// The first map's non-player characters: where they stand and what they are set to.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class AEAIController;
class FName;
class AEAIManager;
class ULevel;

namespace FirstMap
{
	// Room B, off the walk in from the ledge, turned toward the ledge the player comes down.
	inline const FVector NpcStart(1536.f, -256.f, RoomBFloor + 84.f);
	inline constexpr INT NpcYaw = 32768;

	// The NPC's patrol: a closed loop round room B's middle, clear of its crate,
	// with a wait at two opposite corners. Its points stand at a pawn's centre height.
	inline constexpr const TCHAR* PatrolPathName = TEXT("RoomBPatrol");
	struct FPatrolStop
	{
		FVector Location;
		FLOAT WaitTime;
		INT Yaw;
	};
	inline const FPatrolStop PatrolStops[] = {
		{FVector(1280.f, -320.f, RoomBFloor + 84.f), 2.f, 16384},
		{FVector(1792.f, -320.f, RoomBFloor + 84.f), 0.f, 0},
		{FVector(1792.f, 128.f, RoomBFloor + 84.f), 2.f, 49152},
		{FVector(1280.f, 128.f, RoomBFloor + 84.f), 0.f, 0},
	};

	// Room B's second guard keeps his post beyond the crate, off the patrol and
	// the search points, turned toward the ledge like the first.
	inline const FVector PostGuardStart(1750.f, 420.f, RoomBFloor + 84.f);
	inline constexpr INT PostGuardYaw = 32768;
	// Where a guard holds his rifle, ahead of his centre and up, in his facing.
	inline const FVector GuardRifleHold(20.f, 0.f, 12.f);
	inline constexpr FLOAT GuardRifleHalfSize = 4.f;
}

// The level's one AI manager, with its sub-managers: the NPCs' events, turns
// and goals go through it. None with Error when it finds no room.
AEAIManager* appPlaceAIManager(ULevel* Level, const FVector& At, FString& Error);
// A guard of the first map's kind (its eyes, its walk, the player's body when
// the game's package is loaded) standing at Start, walking the patrol route
// PatrolName through Stops (placed with it), driven by a controller of its own.
// The controller, or none with Error when something finds no room.
AEAIController* appPlaceGuard(ULevel* Level, const FVector& Start, INT Yaw, FName PatrolName, const FirstMap::FPatrolStop* Stops, INT StopCount,
	FString& Error);

// Puts a rifle of the guards' class into the guard's hands (his weapon, the
// item he fights with, carried along as he moves); false with Error when the
// class or a place for it is missing.
bool appArmGuard(AEAIController* Mind, FString& Error);

// Spawns the map's NPCs: room B's two armed guards, one patrolling and one at
// his post; false with Error when one finds no room.
bool appPlaceFirstMapNpcs(ULevel* Level, FString& Error);
