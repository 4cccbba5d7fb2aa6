// FPointRegion: where a point lies in a model: its zone actor, BSP leaf and zone number.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;

struct FPointRegion
{
	AActor* Zone = nullptr;
	INT iLeaf = INDEX_NONE;
	BYTE ZoneNumber = 0;

	FPointRegion() = default;
	explicit FPointRegion(AActor* InZone) : Zone(InZone) {}
	FPointRegion(AActor* InZone, INT InLeaf, BYTE InZoneNumber) : Zone(InZone), iLeaf(InLeaf), ZoneNumber(InZoneNumber) {}
};
