// The first map as a co-operative map: marked as one, with a second player
// start beside the first, so that two players' game starts both pawns there,
// a speech dispatcher through which the map's NPCs speak as one group, and a
// partition across room B's far side whose door the guard opens on his round.
#pragma once

#include "MapWriter.h"

namespace FirstMap
{
	// The partner's start, a pawn's width and a half beside the first.
	inline const FVector PartnerStart(PlayerStart.X, PlayerStart.Y + 128.f, PlayerStart.Z);

	// The partition stands across the guard's leg along room B's far wall,
	// between his first stop and the beam, and ends short of the middle so
	// that the players' walk in along the corridor's line passes it by. Its
	// doorway is one of the navigation mesh's rows; walkers keep Clearance
	// from its faces.
	inline constexpr FLOAT PartitionX = 1376.f;
	inline constexpr FLOAT PartitionClearance = 40.f;
	inline constexpr FLOAT PartitionHalfThickness = 8.f;
	inline constexpr FLOAT PartitionHeight = 240.f;
	inline constexpr FLOAT PartitionEndY = -96.f;
	inline constexpr FLOAT DoorwayMinY = -400.f;
	inline constexpr FLOAT DoorwayMaxY = -240.f;
	// The door fills the doorway but for a unit at each side; its foot clears the beam
	// that runs under it, and it rises clear of a walker's head.
	inline const FVector PartitionDoorHalfSize(6.f, (DoorwayMaxY - DoorwayMinY) * 0.5f - 1.f, 104.f);
	inline const FVector PartitionDoorAt(PartitionX, (DoorwayMinY + DoorwayMaxY) * 0.5f, RoomBFloor + 17.f + 104.f);
	inline constexpr FLOAT PartitionDoorRise = 200.f;
	inline constexpr FLOAT PartitionDoorMoveTime = 1.f;

	// Whether (X, Y) lies where the partition's walls keep a walker out.
	inline bool InPartitionWall(FLOAT X, FLOAT Y)
	{
		const bool bInColumn = X > PartitionX - PartitionClearance && X < PartitionX + PartitionClearance;
		return bInColumn && Y < PartitionEndY && !(Y > DoorwayMinY && Y < DoorwayMaxY);
	}
	// Whether (X, Y) lies in the partition's doorway.
	inline bool InPartitionDoorway(FLOAT X, FLOAT Y)
	{
		return X > PartitionX - PartitionClearance && X < PartitionX + PartitionClearance && Y > DoorwayMinY && Y < DoorwayMaxY;
	}
}

// Marks Level a co-operative map and places the partner's player start and
// the partition with its shut door; false with Error when one finds no room.
bool appMakeFirstMapCoop(ULevel* Level, FString& Error);

// Places the speech dispatcher whose speakers are the level's NPCs; false with
// Error when the level has none or the dispatcher finds no room.
bool appPlaceCoopMapSpeech(ULevel* Level, FString& Error);
