// The first map's mission: reach room B and take the item lying there before
// the count-down runs out. Its master pattern, the item and the item's
// pick-up interaction; and a charge to stick on room A's far wall.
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
	inline constexpr FLOAT MissionSeconds = 10.f;
	// A charge's placing spot against room A's wall at -X, facing the wall.
	inline constexpr FLOAT ChargeUseRadius = 40.f;
	inline const FVector ChargeAt(-StepX + ChargeUseRadius, 0.f, 0.f);
	inline constexpr INT ChargeYaw = 32768;
}

// Places the mission's master pattern, the item and its pick-up; false with Error when one found no room.
bool appPlaceFirstMapMission(UObject* Package, ULevel* Level, FString& Error);
