// The first map's mission: reach room B and take the item lying there before
// the count-down runs out and before the guard has raised the third alarm. Its master pattern, the item and the item's
// pick-up interaction; and two charges to stick on room A's walls, a plain one
// and a remote one set off from a distance.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// On room B's floor, a little beyond where the time demos' walk comes to rest.
	inline constexpr FLOAT ItemHalfSize = 12.f;
	inline const FVector ItemAt(1670.f, 64.f, RoomBFloor + ItemHalfSize);
	// Room B is the mission's goal zone.
	inline constexpr BYTE MissionGoalZone = 2;
	// Time to walk the two rooms and look round them; the guard's alarms are what a careless player fails by.
	inline constexpr FLOAT MissionSeconds = 300.f;
	inline constexpr INT MissionAlarmLimit = 3;
	// A charge's placing spot against room A's wall at -X, facing the wall.
	inline constexpr FLOAT ChargeUseRadius = 40.f;
	inline const FVector ChargeAt(-StepX + ChargeUseRadius, 0.f, 0.f);
	inline constexpr INT ChargeYaw = 32768;
	// A remote charge's placing spot against room A's wall at +Y, between the
	// crates there: once stuck on the wall it is set off from 200 to 300 units away.
	inline const FVector RemoteChargeAt(0.f, StepX - ChargeUseRadius, 0.f);
	inline constexpr INT RemoteChargeYaw = 16384;
	inline constexpr FLOAT RemoteChargeUseRadius = 300.f;
	inline constexpr FLOAT RemoteChargeMinDistance = 200.f;
	// The charge drawn in the hand and on the wall: a small box.
	inline constexpr FLOAT ChargeHalfSize = 4.f;
}

// The player's pawn class starts with a main gun: its class defaults' list of
// inventory classes gets the main gun's class when it lacks it; false with
// Error when the pawn class is missing or declares no such list.
bool appGiveThePawnItsLoadout(UObject* GamePackage, FString& Error);
// The game package's charge class gets its mesh (made in that package) as its
// default when it has none yet; false with Error when the class is missing.
bool appGiveTheChargeItsMesh(UObject* GamePackage, FString& Error);

// Places the mission's master pattern, the item and its pick-up; false with Error when one found no room.
bool appPlaceFirstMapMission(UObject* Package, ULevel* Level, FString& Error);
