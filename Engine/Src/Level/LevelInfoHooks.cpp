// The level information's answers as an actor: its zone, the AI zones' keys,
// the objects it owns, and what it tidies when its map is loaded.
#include "engine/Level/LevelInfo.h"
#include "engine/Level/AIZone.h"

namespace
{
	// Bit 0 of an AI zone's flag word: the zone is on (a player is inside).
	constexpr DWORD AIZoneOn = 0x1;
}

void ALevelInfo::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	(void)bTest;
	(void)bForceRefresh;
	if (IsPendingDelete()) return;
	Region = FPointRegion(this, INDEX_NONE, 0);
}

UBOOL ALevelInfo::ZoneKeyAllowed(INT Key)
{
	for (AEAIZone* Zone : AIZones)
		if (Zone && (Zone->ZoneFlags & AIZoneOn) && Zone->HasActivationKey(Key)) return 0;
	return 1;
}

void ALevelInfo::ZoneKeyPairChanged(INT A, INT B)
{
	// A zone's answer may change the list: walk a copy.
	const TArray<AEAIZone*> Zones = AIZones;
	for (AEAIZone* Zone : Zones)
		if (Zone) Zone->ZoneKeyPairChanged(A, B);
}

void ALevelInfo::DestroyOwnedObject(UObject* Object)
{
	if (!Object) return;
	const INT Index = OwnedObjects.FindItemIndex(Object);
	if (Index != INDEX_NONE) OwnedObjects(Index) = nullptr;
	Object->Destroy();
	delete Object;
}

void ALevelInfo::PostLoad()
{
	for (INT i = DoorSwitches.Num() - 1; i >= 0; --i)
		if (!DoorSwitches(i).NavMeshActor) DoorSwitches.Remove(i);
	AZoneInfo::PostLoad();
}
