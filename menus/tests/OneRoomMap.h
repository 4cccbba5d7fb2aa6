#pragma once
// A level's 3D map of one room and the controller that looks at it, in a world of its own.
#include "Level/ActorTestFixtures.h"

#include "menus/E3DMapSystem.h"

#include "game/Pawns/EPlayerController.h"

namespace menustest {

struct FOneRoomMap
{
	FActorWorld World;
	AE3DMapSystem* Map = nullptr;
	AEPlayerController* Viewer = nullptr;

	FOneRoomMap()
	{
		Map = World.Spawn<AE3DMapSystem>();
		Viewer = World.Spawn<AEPlayerController>();
		World.Info->FirstController = Viewer;
		FMapRoom Room;
		Room.RoomMesh = World.Spawn<AE3DCameraTarget>();
		Map->Rooms.AddItem(Room);
		Map->PostBeginPlay();
	}
};

} // namespace menustest
