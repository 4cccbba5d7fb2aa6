// What the level's scenes and its level information change on its 3D map.
// The map lives with the menus, above the scenes' natives, so the map's side
// installs the link here; until it does, nothing changes on any map.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class UObject;
class FString;

struct FLevelMapLink
{
	// Shows only the first state of the named map object, or hides them all.
	void (*SetGroupShown)(AActor* Map, const FString& Name, UBOOL bShow);
	// Shows only the state at Index of the named map object.
	void (*SelectGroupItem)(AActor* Map, const FString& Name, INT Index);
	// Shows or hides the named room; shown, it is no longer undiscovered.
	void (*EnableEntry)(AActor* Map, const FString& Name, UBOOL bShow);
	// Marks the rooms that hold the zone as the player's; none marks no room.
	void (*SetPlayerZone)(AActor* Map, UObject* Zone);
};

// The one link, kept here so that the seam costs the game no code of its own.
inline const FLevelMapLink*& appLevelMapLinkSlot()
{
	static const FLevelMapLink* Link = nullptr;
	return Link;
}

// A second install replaces the first; answers the link it replaced.
inline const FLevelMapLink* appInstallLevelMapLink(const FLevelMapLink* Link)
{
	const FLevelMapLink* Previous = appLevelMapLinkSlot();
	appLevelMapLinkSlot() = Link;
	return Previous;
}
